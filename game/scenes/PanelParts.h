// The steps every full-screen list panel of the home room takes to build itself.
#pragma once

#include "engine/ui/Layout.h"
#include "engine/ui/TableView.h"

class ActivityIndicator;

// Sizes `panel` to the screen, takes its touches and adds the layout read from `file`;
// logs under `owner` and answers null when the file cannot be read.
engine::ui::Widget* addPanelLayout(engine::ui::Layout* panel, const char* owner, const char* file);

// Centres the panel's empty-list text in `empty` and hides it until the list is known empty.
void addEmptyText(engine::ui::Widget* empty, const char* text);

// A vertical table filling `list`, fed by `source`.
engine::ui::TableView* addVerticalTable(engine::ui::TableViewDataSource* source, engine::ui::Widget* list);

// The spinner in the middle of the panel, above its layout, gone while stopped.
ActivityIndicator* addPanelSpinner(engine::ui::Layout* panel);
