// The fuzz target: the first byte picks a reply record, the rest is decoded as its bare body and
// as a framed message. Whatever decodes must encode and decode back to the same record.
#include "game/protocol/messages/KessaHousePack.h"
#include "game/protocol/messages/KessaHouseRecordList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename Record>
void decodeAs(const char* data, uint32_t size)
{
    Record record;
    uint32_t len = size;
    if (KessaHouse::unpack(data, len, record) == zolt::kPduOk) {
        zolt::PaxOutputStream<zolt::BufferWriter> os;
        record.writeTo(os);
        Record again;
        uint32_t againLen = os.getWriter().getLength();
        if (KessaHouse::unpack(os.getWriter().getBuffer(), againLen, again) != zolt::kPduOk || !(again == record))
            std::abort();
    }
    Record framed;
    zolt::pdu_protocol_header header{};
    len = size;
    KessaHouse::unpack(data, len, framed, &header);
}

template <typename... Records>
void decodeSelected(KessaHouse::RecordList<Records...>, uint8_t selector, const char* data, uint32_t size)
{
    size_t index = 0;
    const size_t wanted = selector % sizeof...(Records);
    ((index++ == wanted ? decodeAs<Records>(data, size) : void()), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > UINT32_MAX)
        return 0;
    decodeSelected(KessaHouse::ReplyRecords{}, data[0], reinterpret_cast<const char*>(data + 1),
                   static_cast<uint32_t>(size - 1));
    return 0;
}
