// The picture-sharing object: a node rendered into a file, posted or uploaded through the host.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace engine {
class Node;
}

class KessaShare : public engine::Ref {
public:
    struct PhotoInfo {
        std::string path;  // full path of the saved picture
        std::string url;   // the uploaded picture's address, ".png" appended
        int32_t width = 0;
        int32_t height = 0;
    };
    using PhotoCallback = std::function<void(KessaShare*, PhotoInfo)>;
    using FailureCallback = std::function<void(KessaShare*, PhotoInfo, std::string status)>;

    static constexpr const char* kSnapshotKey = "snapshotsave";

    static KessaShare* create();
    ~KessaShare() override;

    // Renders `node` into `size` pixels and writes `fileName` (format 0 JPG, 1 PNG) in the
    // writable directory; `callback` runs at the next scheduler update, the file written.
    void saveSnapShot(engine::Node* node, const engine::Size& size, const std::string& fileName, int imageFormat,
                      PhotoCallback callback);
    // A short post of `text` with the last snapshot; `flag` goes to the host unchanged.
    void sendTellet(const std::string& text, bool flag, PhotoCallback success, FailureCallback failure);
    // An upload of the last snapshot; `text` is not used.
    void sendUps(const std::string& text, PhotoCallback success, FailureCallback failure);
    // Empties every callback and the picture record.
    void removeAllBlock();

    const PhotoInfo& getInfo() const { return info_; }

    // The results of this object's own requests, as the host reported them.
    void photoTelletCallback(const std::string& status);
    void photoUpsCallback(const std::pair<std::string, std::string>* result);

private:
    KessaShare() = default;

    PhotoInfo info_;
    PhotoCallback snapshotCallback_;
    PhotoCallback postSuccess_;
    FailureCallback postFailure_;
    PhotoCallback uploadSuccess_;
    FailureCallback uploadFailure_;
};
