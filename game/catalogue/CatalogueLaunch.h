// Joins the catalogue to start-up: resource folders from the host, the resource table readied.
#pragma once

// Installs FileTool::getResourceDir and ResTable::init as the launch handler's resource steps.
void installCatalogueLaunchHooks();
