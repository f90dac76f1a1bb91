#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace nb {

// Names of an enum's values, for field dumps, the `set` command and data files.
// Specialise with NB_ENUM_NAMES; values must run 0, 1, 2, ... in the order of the names.
template <class E> struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::names;
};

template <NamedEnum E> std::string_view EnumName(E value) {
    auto index = static_cast<size_t>(value);
    const auto& names = EnumNames<E>::names;
    return index < std::size(names) ? std::string_view(names[index]) : std::string_view("?");
}

template <NamedEnum E> std::optional<E> EnumFromName(std::string_view name) {
    const auto& names = EnumNames<E>::names;
    for (size_t i = 0; i < std::size(names); ++i)
        if (name == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

} // namespace nb

#define NB_ENUM_NAMES(E, ...)                                                                                \
    template <> struct nb::EnumNames<E> { static constexpr const char* names[] = {__VA_ARGS__}; }
