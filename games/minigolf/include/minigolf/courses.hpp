#pragma once
// The course file "minigolf/courses.json": a JSON array of courses, each an object with the
// members `polygons`, `circles`, `wind` and `rotating` (all required, in any order, others
// skipped) or an array of those four in that order; outlines are arrays of points, a point the
// pair [x, y], a post an object {p, r} or the pair [p, r]. The same forms hold inside the stored
// match, where courses are written as compact objects with every member in that order.

#include "minigolf/model.hpp"
#include "qel_json/codec.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace minigolf {

inline constexpr std::string_view kCourseAsset = "minigolf/courses.json";

// The courses of a course file's text; none when it is not a course file, or when a course holds
// a coordinate or radius that `is_sound` refuses.
std::optional<std::vector<Course>> read_courses(std::string_view text);

// What a match is played on, from the course file's bytes (none: no file): exactly nine courses,
// a shorter list padded with empty ones, a longer one cut; nine empty courses when there is no file
// or it cannot be read.
std::vector<Course> courses_from(std::optional<std::string_view> bytes);

// The asset read now (nothing is kept between calls) through `courses_from`. Never fails.
std::vector<Course> load_courses();

}  // namespace minigolf

template <>
struct qel_json::Codec<minigolf::Point> {
    static minigolf::Point read(Reader& reader);
    static void write(Writer& writer, const minigolf::Point& point);
};

template <>
struct qel_json::Codec<minigolf::Circle> {
    static minigolf::Circle read(Reader& reader);
    static void write(Writer& writer, const minigolf::Circle& circle);
};

template <>
struct qel_json::Codec<minigolf::Course> {
    static minigolf::Course read(Reader& reader);
    static void write(Writer& writer, const minigolf::Course& course);
};
