#include "qel/panic.hpp"

namespace qel {

void panic(const std::string& message) { throw Panic(message); }

std::string describe_exception(std::exception_ptr failure) {
    if (!failure) return "unknown panic";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (const std::string& text) {
        return text;
    } catch (const char* text) {
        return text ? text : "unknown panic";
    } catch (...) {
        return "unknown panic";
    }
}

}  // namespace qel
