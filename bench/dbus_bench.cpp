// Cost of reading a large message from the bus: one method call whose only argument is a 16 MiB
// array of bytes (an icon, a file), and one of 16 MiB of 32-bit integers.

#include <cstdint>
#include <span>
#include <vector>

#include <benchmark/benchmark.h>

#include "qel_platform_linux/dbus_message.hpp"
#include "qel_platform_linux/dbus_value.hpp"

namespace dbus = qel_platform_linux::dbus;

namespace {

constexpr std::uint32_t kArrayBytes = 16u << 20;

dbus::DbusValue header_field(std::uint8_t code, dbus::DbusValue value) {
    return dbus::DbusValue::Struct{{dbus::DbusValue::Byte{code}, dbus::DbusValue::variant(std::move(value))}};
}

// The wire form of a method call carrying one array of `element` with `length` bytes of data, all
// ones. Written by hand so that building it costs the same whatever the value type looks like.
std::vector<std::uint8_t> call_with_array(char element, std::uint32_t length) {
    dbus::WireWriter out(dbus::ByteOrder::Little);
    for (std::uint8_t b : {std::uint8_t{'l'}, std::uint8_t{1}, std::uint8_t{0}, std::uint8_t{1}}) out.put_u8(b);
    out.put_u32(4 + length);
    out.put_u32(7);
    dbus::DbusValue fields =
        dbus::DbusValue::Array{"(yv)",
                               {header_field(1, dbus::DbusValue::ObjectPath{"/StatusNotifierItem"}),
                                header_field(2, dbus::DbusValue::String{"org.kde.StatusNotifierItem"}),
                                header_field(3, dbus::DbusValue::String{"Take"}),
                                header_field(8, dbus::DbusValue::Signature{std::string("a") + element})}};
    if (!dbus::encode_value(out, fields, 0)) return {};
    out.pad_to(8);
    out.put_u32(length);
    std::vector<std::uint8_t> data(length, 1);
    out.put_bytes(data);
    return std::move(out).take();
}

void decode(benchmark::State& state, char element) {
    const std::vector<std::uint8_t> bytes = call_with_array(element, kArrayBytes);
    for (auto _ : state) {
        auto message = dbus::decode_message(bytes);
        if (!message) {
            state.SkipWithError("the message did not decode");
            break;
        }
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kArrayBytes);
}

void decode_byte_array(benchmark::State& state) { decode(state, 'y'); }
void decode_int32_array(benchmark::State& state) { decode(state, 'i'); }

}  // namespace

BENCHMARK(decode_byte_array)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_int32_array)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
