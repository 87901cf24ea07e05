#include "qel/panic.hpp"

namespace qel {

void panic(const std::string& message) { throw Panic(message); }

std::string describe_exception(std::exception_ptr failure, std::string_view fallback) {
    if (!failure) return std::string(fallback);
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (const std::string& text) {
        return text;
    } catch (const char* text) {
        return text ? std::string(text) : std::string(fallback);
    } catch (...) {
        return std::string(fallback);
    }
}

}  // namespace qel
