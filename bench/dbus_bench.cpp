// Cost of reading a large message from the bus: one method call whose only argument is a 16 MiB
// array of bytes (an icon, a file), one of 16 MiB of 32-bit integers, and arrays of many small
// containers: 16 million empty byte arrays ("aay", 61 MiB) and 2 million variants each holding a
// byte ("av"). Run one case at a time under `/usr/bin/time -v` (--benchmark_filter) for its peak
// memory.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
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
std::vector<std::uint8_t> call_with_body(std::string_view signature, std::uint32_t length,
                                         const std::function<void(dbus::WireWriter&)>& write_body) {
    dbus::WireWriter out(dbus::ByteOrder::Little);
    for (std::uint8_t b : {std::uint8_t{'l'}, std::uint8_t{1}, std::uint8_t{0}, std::uint8_t{1}}) out.put_u8(b);
    out.put_u32(length);
    out.put_u32(7);
    dbus::DbusValue fields =
        dbus::DbusValue::Array{"(yv)",
                               {header_field(1, dbus::DbusValue::ObjectPath{"/StatusNotifierItem"}),
                                header_field(2, dbus::DbusValue::String{"org.kde.StatusNotifierItem"}),
                                header_field(3, dbus::DbusValue::String{"Take"}),
                                header_field(8, dbus::DbusValue::Signature{std::string(signature)})}};
    if (!dbus::encode_value(out, fields, 0)) return {};
    out.pad_to(8);
    write_body(out);
    return std::move(out).take();
}

std::vector<std::uint8_t> call_with_array(char element, std::uint32_t length) {
    return call_with_body(std::string("a") + element, 4 + length, [&](dbus::WireWriter& out) {
        out.put_u32(length);
        std::vector<std::uint8_t> data(length, 1);
        out.put_bytes(data);
    });
}

// An array of `count` items, each `item_bytes` long on the wire and written by `write_item`.
std::vector<std::uint8_t> call_with_items(std::string_view signature, std::uint32_t count, std::uint32_t item_bytes,
                                          void (*write_item)(dbus::WireWriter&)) {
    return call_with_body(signature, 4 + count * item_bytes, [&](dbus::WireWriter& out) {
        out.put_u32(count * item_bytes);
        for (std::uint32_t i = 0; i < count; ++i) write_item(out);
    });
}

void decode_bytes(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    for (auto _ : state) {
        auto message = dbus::decode_message(bytes);
        if (!message) {
            state.SkipWithError("the message did not decode");
            break;
        }
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void decode_byte_array(benchmark::State& state) { decode_bytes(state, call_with_array('y', kArrayBytes)); }
void decode_int32_array(benchmark::State& state) { decode_bytes(state, call_with_array('i', kArrayBytes)); }

void decode_empty_byte_arrays(benchmark::State& state) {
    // Each empty array is its length, 0, and needs no padding after it.
    decode_bytes(state, call_with_items("aay", 16'000'000, 4, [](dbus::WireWriter& out) { out.put_u32(0); }));
}

void decode_byte_variants(benchmark::State& state) {
    // Signature "y" (length, code, NUL) and the byte: variants need no alignment.
    decode_bytes(state, call_with_items("av", 2'000'000, 4, [](dbus::WireWriter& out) {
                     for (std::uint8_t b : {std::uint8_t{1}, std::uint8_t{'y'}, std::uint8_t{0}, std::uint8_t{7}})
                         out.put_u8(b);
                 }));
}

}  // namespace

BENCHMARK(decode_byte_array)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_int32_array)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_empty_byte_arrays)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_byte_variants)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
