#include "minigolf/courses.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "fixed_arrays.hpp"
#include "qel_spec/assets.hpp"

namespace minigolf {

namespace {

using qel_json::Kind;
using qel_json::Reader;
using qel_json::Writer;

// A record read from an object of its named members (any order, others skipped, every one
// required) or from an array of exactly its members in order; `read_member(i)` reads member i.
template <std::size_t N, class ReadMember>
void read_struct(Reader& reader, std::string_view name, const std::array<std::string_view, N>& members,
                 ReadMember read_member) {
    std::size_t at = reader.value_offset();
    Kind kind = reader.peek();
    if (kind == Kind::Array) {
        std::string expected = "expected struct " + std::string(name) + " with " + std::to_string(N) + " elements";
        reader.begin_array();
        std::size_t index = 0;
        while (reader.next_element()) {
            if (index == N) reader.fail_at(at, expected);
            read_member(index++);
        }
        if (index != N) reader.fail_at(at, expected);
        return;
    }
    if (kind != Kind::Object) reader.fail_expected("struct " + std::string(name));
    reader.begin_object();
    std::array<bool, N> seen{};
    while (std::optional<std::string> member = reader.next_member()) {
        auto found = std::find(members.begin(), members.end(), *member);
        if (found == members.end()) {
            reader.skip_value();
            continue;
        }
        auto index = static_cast<std::size_t>(found - members.begin());
        read_member(index);
        seen[index] = true;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (!seen[i]) reader.fail_at(at, "missing member \"" + std::string(members[i]) + "\"");
    }
}

constexpr std::array<std::string_view, 2> kCircleMembers = {"p", "r"};
constexpr std::array<std::string_view, 4> kCourseMembers = {"polygons", "circles", "wind", "rotating"};

}  // namespace

std::optional<std::vector<Course>> read_courses(std::string_view text) {
    auto courses = qel_json::read<std::vector<Course>>(text);
    if (!courses || !std::all_of(courses->begin(), courses->end(), is_sound)) return std::nullopt;
    return std::move(*courses);
}

std::vector<Course> courses_from(std::optional<std::string_view> bytes) {
    std::optional<std::vector<Course>> courses;
    if (bytes) courses = read_courses(*bytes);
    std::vector<Course> nine = courses ? std::move(*courses) : std::vector<Course>{};
    // Every match indexes courses 0 to 8, and a stored match must hold nine to be resumed.
    nine.resize(kCourses);
    return nine;
}

std::vector<Course> load_courses() {
    std::optional<qel_spec::AssetBytes> bytes = qel_spec::read_asset(kCourseAsset);
    if (!bytes) return courses_from(std::nullopt);
    return courses_from(bytes->view());
}

}  // namespace minigolf

namespace qel_json {

using minigolf::Circle;
using minigolf::Course;
using minigolf::Point;

Point Codec<Point>::read(Reader& reader) {
    std::array<double, 2> xy = minigolf::detail::read_exactly<2, double>(reader, [&] { return reader.read_double(); });
    return {xy[0], xy[1]};
}

void Codec<Point>::write(Writer& writer, const Point& point) {
    writer.begin_array();
    writer.number(point.x);
    writer.number(point.y);
    writer.end_array();
}

Circle Codec<Circle>::read(Reader& reader) {
    Circle circle;
    minigolf::read_struct(reader, "Circle", minigolf::kCircleMembers, [&](std::size_t member) {
        if (member == 0) {
            circle.p = Codec<Point>::read(reader);
        } else {
            circle.r = reader.read_double();
        }
    });
    return circle;
}

void Codec<Circle>::write(Writer& writer, const Circle& circle) {
    writer.begin_object();
    writer.key("p");
    Codec<Point>::write(writer, circle.p);
    writer.key("r");
    writer.number(circle.r);
    writer.end_object();
}

Course Codec<Course>::read(Reader& reader) {
    Course course;
    minigolf::read_struct(reader, "Course", minigolf::kCourseMembers, [&](std::size_t member) {
        switch (member) {
            case 0:
                course.polygons = Codec<std::vector<minigolf::Outline>>::read(reader);
                break;
            case 1:
                course.circles = Codec<std::vector<Circle>>::read(reader);
                break;
            case 2:
                course.wind = Codec<std::vector<minigolf::Outline>>::read(reader);
                break;
            default:
                course.rotating = Codec<std::vector<minigolf::Outline>>::read(reader);
                break;
        }
    });
    return course;
}

void Codec<Course>::write(Writer& writer, const Course& course) {
    writer.begin_object();
    writer.key("polygons");
    Codec<std::vector<minigolf::Outline>>::write(writer, course.polygons);
    writer.key("circles");
    Codec<std::vector<Circle>>::write(writer, course.circles);
    writer.key("wind");
    Codec<std::vector<minigolf::Outline>>::write(writer, course.wind);
    writer.key("rotating");
    Codec<std::vector<minigolf::Outline>>::write(writer, course.rotating);
    writer.end_object();
}

}  // namespace qel_json
