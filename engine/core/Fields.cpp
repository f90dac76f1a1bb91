/*
 * Finds and loads described fields by name and formats values for error messages. A describe
 * function offers its fields to a visitor as get and set pairs: FieldAccess keeps the pair it was
 * asked for, while LoadFields runs a visitor that sets the fields present in a JSON object and
 * notes every name offered, which then exposes unknown keys. Errors gain a prefix at each level
 * and keep a pointer to the bad value.
 */
#include "engine/core/Fields.h"

#include <set>

namespace nb {

void FieldAccess::Visit(std::string_view, const std::function<Json()>& get,
                        const std::function<void(const Json&)>& set) {
    // Wants refuses further names once this is set, so the first match wins.
    found_ = true;
    get_ = get;
    set_ = set;
}

void FieldAccess::VisitMethod(std::string_view, const std::function<Json(const Json&)>& method) {
    found_ = true;
    method_ = method;
}

namespace {

constexpr size_t kExcerptLength = 60;
constexpr int kExcerptDepth = 4;

// A cut text can end inside a UTF-8 character, and a data file can hold bytes that are none:
// they are written as U+FFFD instead of ending the message in an exception.
std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void AppendExcerpt(const Json& value, std::string& out, int depth) {
    if (out.size() > kExcerptLength) return;
    if (!value.is_structured()) {
        // One byte over the limit is enough to make Excerpt add its dots, without dumping a huge
        // text whole.
        out += value.is_string() && value.get_ref<const std::string&>().size() > kExcerptLength
                   ? Dump(Json(value.get_ref<const std::string&>().substr(0, kExcerptLength + 1)))
                   : Dump(value);
        return;
    }
    bool object = value.is_object();
    // [[[[[1]]]]] comes out as [[[[[...]]]]], while an empty container at that depth is written as
    // it is.
    if (depth >= kExcerptDepth && !value.empty()) {
        out += object ? "{...}" : "[...]";
        return;
    }
    out += object ? '{' : '[';
    for (auto it = value.begin(); it != value.end() && out.size() <= kExcerptLength; ++it) {
        if (it != value.begin()) out += ',';
        if (object) out += Dump(Json(it.key())) + ':';
        AppendExcerpt(*it, out, depth + 1);
    }
    out += object ? '}' : ']';
}

} // namespace

std::string Excerpt(const Json& value) {
    std::string out;
    AppendExcerpt(value, out, 0);
    if (out.size() <= kExcerptLength) return out;
    // If a character occupies bytes 59 and 60, the cut moves back from 60 to 59.
    size_t cut = kExcerptLength;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut; // whole UTF-8 characters
    return out.substr(0, cut) + "...";
}

namespace {
class FieldLoader final : public Fields {
public:
    FieldLoader(const Json& object, const std::string& context) : object_(object), context_(context) {}
    std::set<std::string> seen;

protected:
    void Visit(std::string_view name, const std::function<Json()>&,
               const std::function<void(const Json&)>& set) override {
        std::string key(name);
        // Noted before the lookup, so a field the object leaves out still counts as known; its
        // value stays unchanged.
        seen.insert(key);
        auto it = object_.find(key);
        if (it == object_.end()) return;
        try {
            set(*it);
        } catch (const FieldError& e) {
            throw FieldError(context_ + key + ": " + e.what(), e.at ? e.at : &*it);
        }
    }

private:
    const Json& object_;
    std::string context_;
};
} // namespace

void LoadFields(const Json& object, const std::function<void(Fields&)>& describe,
                const std::string& context) {
    std::string prefix = context.empty() ? "" : context + ": ";
    if (!object.is_object()) throw FieldError(prefix + "expected an object, got " + Excerpt(object), &object);
    FieldLoader loader(object, prefix);
    describe(loader);
    // The known fields are already written by now, so an unknown key throws after the record has
    // changed.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (loader.seen.count(it.key())) continue;
        std::string known;
        for (const auto& n : loader.seen) known += (known.empty() ? "" : ", ") + n;
        throw FieldError(prefix + "unknown field \"" + it.key() + "\" (known: " + known + ")", &*it);
    }
}

} // namespace nb
