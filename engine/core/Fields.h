#pragma once
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Enum.h"
#include "engine/core/Ref.h"

namespace nb {

using Json = nlohmann::json;

class SceneObject;
class Scene;

// Thrown when a value cannot be read into a field; the message says what was expected.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
    FieldError(const std::string& what, const Json* value) : std::runtime_error(what), at(value) {}
    // The value that could not be read, while the document it is part of lives (a data file's
    // reader turns it into a line number).
    const Json* at = nullptr;
};

// How references are written and read: as the scene path of their object.
std::string PathOfObject(const Object* target);
// The object a path names in the active scene (or the one a PathsInScene names); throws
// FieldError naming the missing part.
SceneObject* ResolveObjectPath(const Json& value);
// While it lives, paths are looked up in `scene` instead of the active one: a scene being built
// can wire its objects' references by path before it is active.
class PathsInScene {
public:
    explicit PathsInScene(const Scene& scene);
    ~PathsInScene();
    PathsInScene(const PathsInScene&) = delete;
    PathsInScene& operator=(const PathsInScene&) = delete;

private:
    const Scene* previous_;
};
template <class T> T* ResolveRefTarget(const Json& value); // defined with SceneObject

template <class T> struct FieldCodec;

// A number as a message shows it: whole numbers in full, others to six significant digits.
template <class T> std::string ShortNumber(T value) {
    if constexpr (std::is_integral_v<T>) return std::to_string(value);
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

template <class T>
concept Describable = requires(T& t, class Fields& f) {
    t.Describe(f);
};

// A component's (or data record's) list of fields and callable methods, described once and used by
// the scenario runner's get/set/call, the state dump, the inspector and data-file loading.
class Fields {
public:
    virtual ~Fields() = default;

    template <class T> void operator()(std::string_view name, T& value) {
        if (!Wants(name)) return;
        Visit(
            name, [&] { return FieldCodec<T>::ToJson(value); },
            [&](const Json& json) { FieldCodec<T>::FromJson(json, value); });
    }

    // A number that must lie within [min, max] (NaN never does); a value outside is refused with the range.
    template <class T>
    requires std::is_arithmetic_v<T>
    void operator()(std::string_view name, T& value, T min, T max) {
        if (!Wants(name)) return;
        Visit(
            name, [&] { return FieldCodec<T>::ToJson(value); },
            [&value, min, max](const Json& json) {
                T read{};
                FieldCodec<T>::FromJson(json, read);
                if (!(read >= min && read <= max))
                    throw FieldError("expected " + ShortNumber(min) + " to " + ShortNumber(max) + ", got " +
                                         ShortNumber(read),
                                     &json);
                value = read;
            });
    }

    // A value behind accessors (a property such as `hp`).
    template <class Get, class Set> void Property(std::string_view name, Get get, Set set) {
        using T = std::decay_t<decltype(get())>;
        if (!Wants(name)) return;
        Visit(
            name, [get] { return FieldCodec<T>::ToJson(get()); },
            [set](const Json& json) {
                T value{};
                FieldCodec<T>::FromJson(json, value);
                set(value);
            });
    }

    // A value worked out from others: it reads like a field, and writing it is an error rather than
    // a write that silently goes nowhere.
    template <class Get> void ReadOnly(std::string_view name, Get get) {
        using T = std::decay_t<decltype(get())>;
        if (!Wants(name)) return;
        Visit(
            name, [get] { return FieldCodec<T>::ToJson(get()); },
            [](const Json&) { throw FieldError("read only"); });
    }

    // A method a test or script may call; it takes the JSON arguments and may return a value.
    void Method(std::string_view name, const std::function<Json(const Json& args)>& method) {
        if (!Wants(name)) return;
        VisitMethod(name, method);
    }

protected:
    virtual bool Wants(std::string_view) { return true; }
    virtual void Visit(std::string_view name, const std::function<Json()>& get,
                       const std::function<void(const Json&)>& set) = 0;
    virtual void VisitMethod(std::string_view, const std::function<Json(const Json&)>&) {}
};

// Collects every field as JSON.
class FieldDump final : public Fields {
public:
    Json values = Json::object();

protected:
    void Visit(std::string_view name, const std::function<Json()>& get,
               const std::function<void(const Json&)>&) override {
        values[std::string(name)] = get();
    }
};

// Finds one field or method by name, to read, write or call it.
class FieldAccess final : public Fields {
public:
    explicit FieldAccess(std::string_view wanted) : wanted_(wanted) {}
    bool found() const { return found_; }
    Json Get() const { return get_(); }
    void Set(const Json& value) const { set_(value); }
    bool isMethod() const { return method_ != nullptr; }
    Json Call(const Json& args) const { return method_(args); }

protected:
    bool Wants(std::string_view name) override { return !found_ && name == wanted_; }
    void Visit(std::string_view, const std::function<Json()>& get,
               const std::function<void(const Json&)>& set) override;
    void VisitMethod(std::string_view, const std::function<Json(const Json&)>& method) override;

private:
    std::string wanted_;
    bool found_ = false;
    // Copies of the visitor's callbacks only live during the Describe call; keep values instead.
    std::function<Json()> get_;
    std::function<void(const Json&)> set_;
    std::function<Json(const Json&)> method_;
};

// Reads every field that the JSON object names; unknown keys and bad values are errors.
// `context` prefixes error messages (a file name, say).
void LoadFields(const Json& object, const std::function<void(Fields&)>& describe, const std::string& context);

// At most a short excerpt of a value, for error messages: a huge or deeply nested value must not
// end up whole in a message.
std::string Excerpt(const Json& value);
// A type's own name as a message shows it ("TVSwitch"), without its namespaces.
std::string ShortTypeName(const std::type_info& type);

// ---- codecs -------------------------------------------------------------------------------------

inline const char* JsonTypeName(const Json& j) {
    return j.type_name();
}

template <class T>
requires std::is_arithmetic_v<T>
struct FieldCodec<T> {
    static Json ToJson(const T& v) { return v; }
    static void FromJson(const Json& j, T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean())
                throw FieldError(std::string("expected true or false, got ") + JsonTypeName(j));
            v = j.get<bool>();
        } else {
            if (!j.is_number()) throw FieldError(std::string("expected a number, got ") + JsonTypeName(j));
            if constexpr (std::is_integral_v<T>) {
                if (!j.is_number_integer()) {
                    // Whole numbers beyond 64 bits arrive as floating point.
                    double d = j.get<double>();
                    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) >= 0x1p63)
                        throw FieldError("number out of range: " + Excerpt(j) + " (this field holds " +
                                         std::to_string(std::numeric_limits<T>::min()) + " to " +
                                         std::to_string(std::numeric_limits<T>::max()) + ")");
                    throw FieldError("expected a whole number, got " + Excerpt(j));
                }
                // Read as unsigned above the signed range: get<long long> would wrap those round.
                bool fits = j.is_number_unsigned() ? std::in_range<T>(j.get<unsigned long long>())
                                                   : std::in_range<T>(j.get<long long>());
                if (!fits)
                    throw FieldError("number out of range: " + Excerpt(j) + " (this field holds " +
                                     std::to_string(std::numeric_limits<T>::min()) + " to " +
                                     std::to_string(std::numeric_limits<T>::max()) + ")");
                v = j.is_number_unsigned() ? static_cast<T>(j.get<unsigned long long>())
                                           : static_cast<T>(j.get<long long>());
            } else {
                T value = static_cast<T>(j.get<double>());
                if (!std::isfinite(value))
                    throw FieldError("number out of range: " + Excerpt(j) + " (more than " +
                                     (sizeof(T) == sizeof(float) ? "a float" : "this field") + " holds)");
                v = value;
            }
        }
    }
};

// A value already in JSON form (a computed view of a field).
template <> struct FieldCodec<Json> {
    static Json ToJson(const Json& v) { return v; }
    static void FromJson(const Json& j, Json& v) { v = j; }
};

template <> struct FieldCodec<std::string> {
    static Json ToJson(const std::string& v) { return v; }
    static void FromJson(const Json& j, std::string& v) {
        if (!j.is_string()) throw FieldError(std::string("expected a text, got ") + JsonTypeName(j));
        v = j.get<std::string>();
    }
};

template <NamedEnum E> struct FieldCodec<E> {
    static Json ToJson(const E& v) { return std::string(EnumName(v)); }
    static void FromJson(const Json& j, E& v) {
        if (j.is_number_integer()) {
            auto i = j.get<long long>();
            if (i < 0 || i >= static_cast<long long>(std::size(EnumNames<E>::names)))
                throw FieldError("no such value: " + Excerpt(j));
            v = static_cast<E>(i);
            return;
        }
        if (j.is_string())
            if (auto e = EnumFromName<E>(j.get<std::string>())) {
                v = *e;
                return;
            }
        std::string names;
        for (const char* n : EnumNames<E>::names) names += std::string(names.empty() ? "" : ", ") + n;
        throw FieldError("expected one of " + names + ", got " + Excerpt(j));
    }
};

template <int N, class V> struct VectorCodec {
    static Json ToJson(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static void FromJson(const Json& j, V& v) {
        if (!j.is_array() || j.size() != N)
            throw FieldError("expected an array of " + std::to_string(N) + " numbers, got " + Excerpt(j));
        for (int i = 0; i < N; ++i) {
            float value = j[i].is_number() ? static_cast<float>(j[i].get<double>()) : NAN;
            if (!std::isfinite(value)) throw FieldError("expected finite numbers in " + Excerpt(j));
            v[i] = value;
        }
    }
};
template <> struct FieldCodec<glm::vec2> : VectorCodec<2, glm::vec2> {};
template <> struct FieldCodec<glm::vec3> : VectorCodec<3, glm::vec3> {};
template <> struct FieldCodec<glm::vec4> : VectorCodec<4, glm::vec4> {};
// Quaternions as [x, y, z, w].
template <> struct FieldCodec<glm::quat> {
    static Json ToJson(const glm::quat& q) { return Json::array({q.x, q.y, q.z, q.w}); }
    static void FromJson(const Json& j, glm::quat& q) {
        glm::vec4 v;
        VectorCodec<4, glm::vec4>::FromJson(j, v);
        q = glm::quat(v.w, v.x, v.y, v.z);
    }
};

template <class T> struct FieldCodec<Ref<T>> {
    static Json ToJson(const Ref<T>& r) {
        const T* target = r.get();
        if (!target) return nullptr;
        return PathOfObject(target);
    }
    static void FromJson(const Json& j, Ref<T>& r) {
        if (j.is_null()) {
            r = nullptr;
            return;
        }
        if (!j.is_string()) throw FieldError("expected an object path or null, got " + Excerpt(j));
        T* target = ResolveRefTarget<T>(j);
        if (!target) throw FieldError("no " + ShortTypeName(typeid(T)) + " on " + Excerpt(j));
        r = Ref<T>(target);
    }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static Json ToJson(const std::vector<T>& v) {
        Json a = Json::array();
        for (const T& item : v) a.push_back(FieldCodec<T>::ToJson(item));
        return a;
    }
    static void FromJson(const Json& j, std::vector<T>& v) {
        if (!j.is_array()) throw FieldError(std::string("expected an array, got ") + JsonTypeName(j));
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::FromJson(j[i], out[i]);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what(), e.at ? e.at : &j[i]);
            }
        }
        v = std::move(out);
    }
};

// A value a data file may leave out: null or absent reads as none.
template <class T> struct FieldCodec<std::optional<T>> {
    static Json ToJson(const std::optional<T>& v) { return v ? FieldCodec<T>::ToJson(*v) : Json(); }
    static void FromJson(const Json& j, std::optional<T>& v) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        T value{};
        FieldCodec<T>::FromJson(j, value);
        v = std::move(value);
    }
};

// Records with their own Describe (data assets, nested records) read and write as JSON objects.
template <class T>
requires Describable<T> &&(!std::is_base_of_v<Object, T>)struct FieldCodec<T> {
    static Json ToJson(const T& v) {
        FieldDump dump;
        const_cast<T&>(v).Describe(dump);
        return dump.values;
    }
    static void FromJson(const Json& j, T& v) {
        LoadFields(
            j, [&](Fields& f) { v.Describe(f); }, "");
    }
};

// Argument `index` of a method call (its arguments as an array, or one bare value), checked as a field
// of type T is; `fallback` when the call leaves it out.
template <class T> T MethodArgument(const Json& args, size_t index, T fallback) {
    const Json* value = args.is_array() ? (index < args.size() ? &args[index] : nullptr)
                        : index == 0    ? &args
                                        : nullptr;
    if (!value || value->is_null()) return fallback;
    try {
        FieldCodec<T>::FromJson(*value, fallback);
    } catch (const FieldError& e) {
        throw FieldError("argument " + std::to_string(index + 1) + ": " + e.what());
    }
    return fallback;
}

} // namespace nb
