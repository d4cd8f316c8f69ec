// What every server reply event carries: success or failure, and who failed.
#pragma once

#include <cstdint>

// Lives only while its event is dispatched; listeners copy the fields they need.
struct ResponseInfo {
    int32_t result = 0;    // 0 success, -1 failure
    int32_t errorCode = 0; // the host's error number; 0 when the reply arrived but failed
    int32_t extra = 0;
};
