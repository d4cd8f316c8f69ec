// The result of one single-file download, handed to the listeners of its URL's event.
#pragma once

#include <string>

struct DownloadInfo {
    std::string url;
    // The caller's name for the file: an entry id in decimal, a list name, a picture id; may be empty.
    std::string tag;
    // STATUS_SUCCESS or STATUS_FAILURE (game/app/EventNames.h); empty until the result is known.
    std::string status;
    // The file written; empty when nothing was written or for an unpacked package.
    std::string path;
};
