// libFuzzer entry: every decoder must either return or raise
// EWireDecodeError on arbitrary bytes; anything else (a crash, a hang, a
// sanitizer report, another exception) is a finding. Decoded requests are
// then read the way the server reads arguments (as text, number, date),
// where only the conversion errors of Variant may arise.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/wire/Codec.h"
#include "platform/wire/Frame.h"
#include "platform/wire/Message.h"
#include "platform/wire/PacketCodec.h"

using namespace corvane;
using namespace corvane::wire;

namespace {

// Every conversion the server's argument helpers make, on every element.
void readLikeTheServer(const Variant& v, int depth = 0) {
    if (v.isArray()) {
        if (depth < kMaxNesting)
            for (const Variant& e : v.array().elements()) readLikeTheServer(e, depth + 1);
        return;
    }
    auto attempt = [](auto&& conversion) {
        try {
            conversion();
        } catch (const Exception&) {}
    };
    attempt([&] { (void)v.toWide(); });
    attempt([&] { (void)v.toString(); });
    attempt([&] { (void)v.toInt(); });
    attempt([&] { (void)v.toDouble(); });
    attempt([&] { (void)v.toDate(); });
    attempt([&] { (void)v.toBool(); });
}

// Builds a request whose arguments take every variant kind, with values
// (dates included) taken from the input, and runs it through the codec.
void roundTripEveryKind(std::string_view input) {
    Request request;
    request.kind = RequestKind::Invoke;
    request.objectId = 1;
    request.name = "Fuzz";
    std::vector<Variant> items;
    std::size_t at = 0;
    auto next8 = [&]() {
        std::uint64_t bits = 0;
        std::size_t n = std::min<std::size_t>(8, input.size() - at);
        std::memcpy(&bits, input.data() + at, n);
        at += n;
        return bits;
    };
    while (at < input.size()) {
        std::uint8_t kind = static_cast<std::uint8_t>(input[at++]) % 10;
        double real;
        std::uint64_t bits = next8();
        std::memcpy(&real, &bits, sizeof real);
        switch (kind) {
            case 0:
                items.push_back(Variant());
                break;
            case 1:
                items.push_back(Variant::null());
                break;
            case 2:
                items.push_back(Variant(static_cast<long long>(bits)));
                break;
            case 3:
                items.push_back(Variant(real));
                break;
            case 4:
                items.push_back(Variant((bits & 1) != 0));
                break;
            case 5:
                items.push_back(Variant::date(real));
                break;
            case 6:
                items.push_back(Variant(std::string(reinterpret_cast<const char*>(&bits), 8)));
                break;
            case 7:
                items.push_back(Variant(std::u16string(reinterpret_cast<const char16_t*>(&bits), 4)));
                break;
            case 8:
                items.push_back(Variant::arrayOf(items));
                break;
            default:
                items.push_back(Variant::array2(0, 1, 0, 0));
                break;
        }
    }
    request.args = items;
    std::string encoded;
    try {
        encoded = encodeRequest(request);
    } catch (const EWireEncodeError&) {
        return;
    }
    try {
        Request back = decodeRequest(encoded);
        for (const Variant& a : back.args) readLikeTheServer(a);
    } catch (const EWireDecodeError&) {
        // a date outside the calendar is refused by the decoder
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 8) {
            case 0:
                (void)decodeVariant(input);
                break;
            case 1:
                (void)decodeDataPacket(input);
                break;
            case 2:
                (void)decodeDelta(input);
                break;
            case 3:
                (void)decodeApplyResult(input);
                break;
            case 4: {
                Request request = decodeRequest(input);
                for (const Variant& a : request.args) readLikeTheServer(a);
                break;
            }
            case 5: {
                FrameDecoder decoder(4096);
                decoder.feed(input);
                while (auto payload = decoder.next()) (void)decodeRequest(*payload);
                break;
            }
            case 6:
                roundTripEveryKind(input);
                break;
            case 7: {
                // A date value straight from the input, as text.
                double days = 0;
                std::memcpy(&days, input.data(), std::min(input.size(), sizeof days));
                readLikeTheServer(Variant::date(days));
                break;
            }
        }
    } catch (const EWireDecodeError&) {}
    return 0;
}
