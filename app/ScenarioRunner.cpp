/*
 * Reads a script line by line, carries out each line as a command on the active scene and prints
 * the results as JSON lines. Run strips and splits a line, RunCommand finds it in the command
 * table, and the handler resolves object paths, reads or writes described fields, or passes frames
 * by calling runFrame. A failed expectation lets the script go on and makes the final status 1, a
 * failed flight stops it with 1, and a line that cannot be carried out stops it with 2. Log lines
 * join the same output while a script runs.
 */
#include "app/ScenarioRunner.h"

#include "app/Autopilot.h"
#include "app/ScriptText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <variant>
#include <vector>

#include "engine/ads/AdBridge.h"
#include "engine/anim/Animator.h"
#include "engine/core/DataFile.h"
#include "engine/core/InstanceSlots.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/ScriptControl.h"
#include "game/levelflow/OnButtonPressed.h"
#include "game/player/PlayerManager.h"
#include "game/shared/HumanSkin.h"
#include "game/woman/Woman.h"

namespace nb {

namespace {

constexpr float kFrameTime = kScriptFrameTime;

std::string ChildNames(const std::vector<SceneObject*>& objects) {
    std::string names;
    for (SceneObject* o : objects) names += (names.empty() ? "" : ", ") + o->name;
    return names.empty() ? "none" : names;
}

SceneObject* FindTagged(Scene& scene, const std::string& tag) {
    return scene.FindWithTag(tag);
}

// Searches depth first in scene order; roots and children are pushed in reverse so that the first
// one comes off the stack first. Nothing here checks whether an object is active, so inactive ones
// are found too. Returns null if there is none.
Component* FirstOfType(Scene& scene, const std::string& type) {
    std::vector<SceneObject*> stack(scene.roots().rbegin(), scene.roots().rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components())
            if (c->TypeName() == type) return c.get();
        for (int i = o->ChildCount() - 1; i >= 0; --i) stack.push_back(&o->Child(i));
    }
    return nullptr;
}

// "@Type" starts at the object holding that component, "#tag" at a tagged object, and anything
// else at a root object of that name; each further part steps to a direct child.
// "#Player/Body/Leg" starts at the object tagged Player, then takes its child Body and that one's
// child Leg. With duplicate names the first match wins. Failure throws a ScriptError, so callers
// need no null check.
SceneObject& ResolvePath(const std::string& path) {
    Scene& scene = SceneManager::Active();
    std::string rest = path;
    SceneObject* current = nullptr;
    std::string walked;
    if (!path.empty() && (path[0] == '@' || path[0] == '#')) {
        size_t slash = path.find('/');
        std::string head = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        rest = slash == std::string::npos ? "" : path.substr(slash + 1);
        if (path[0] == '@') {
            bool known = false;
            // If the type has an instance slot, the slot alone decides: an empty one is an error,
            // even if the scene holds such a component. Only types without a slot are searched
            // for.
            Component* c = ReadInstanceSlot(head, &known);
            if (!known) c = FirstOfType(scene, head);
            if (!c)
                throw ScriptError(known ? "the instance slot of " + head + " is empty"
                                        : "no component " + head + " in the scene");
            current = &c->object();
        } else {
            current = FindTagged(scene, head);
            if (!current) throw ScriptError("no active object tagged \"" + head + "\"");
        }
        // The part already resolved, without its slash, for error messages: "#Player/Body" has 12
        // characters, less 4 for "Body" and 1 for the slash, which leaves "#Player".
        walked = path.substr(0, path.size() - rest.size() - (rest.empty() ? 0 : 1));
    }
    std::istringstream parts(rest);
    std::string name;
    while (std::getline(parts, name, '/')) {
        // Doubled and trailing slashes give empty parts, which count for nothing.
        if (name.empty()) continue;
        std::vector<SceneObject*> candidates;
        if (!current) {
            candidates = scene.roots();
        } else {
            for (int i = 0; i < current->ChildCount(); ++i) candidates.push_back(&current->Child(i));
        }
        SceneObject* next = nullptr;
        // Objects being destroyed may still be listed, so they are passed over in favour of a live
        // one with the same name.
        for (SceneObject* c : candidates)
            if (c->name == name && !c->destroying()) {
                next = c;
                break;
            }
        if (!next) {
            if (!current)
                throw ScriptError("no root object \"" + name + "\" in scene \"" + scene.name() +
                                  "\" (roots: " + ChildNames(candidates) + ")");
            throw ScriptError("no child \"" + name + "\" under \"" + walked +
                              "\" (children: " + ChildNames(candidates) + ")");
        }
        current = next;
        walked += (walked.empty() ? "" : "/") + name;
    }
    if (!current) throw ScriptError("empty path");
    return *current;
}

// The pseudo-component "SceneObject" exposes the object's own state.
struct ObjectFields {
    SceneObject& o;
    void Describe(Fields& f) {
        f("name", o.name);
        f("tag", o.tag);
        f("layer", o.layer);
        // The accessors outlive this little wrapper, so they hold the object itself.
        SceneObject* object = &o;
        f.Property(
            "activeSelf", [object] { return object->activeSelf(); },
            [object](bool v) { object->SetActive(v); });
        // The setter does nothing, so writing this field leaves the object as it was.
        f.Property(
            "activeInHierarchy", [object] { return object->activeInHierarchy(); }, [](bool) {});
    }
};

// Returns a reference into `value`, through which FieldHandle::Set replaces the part. It creates
// nothing on the way: an index past the end or a key that is not there throws.
Json& Step(Json& value, const std::variant<size_t, std::string>& step, const std::string& field) {
    if (auto* index = std::get_if<size_t>(&step)) {
        if (!value.is_array() || *index >= value.size())
            throw ScriptError(field + ": no element " + std::to_string(*index) + " in " + Tidy(value).dump());
        return value[*index];
    }
    const std::string& key = std::get<std::string>(step);
    if (!value.is_object() || !value.contains(key))
        throw ScriptError(field + ": no \"" + key + "\" in the value");
    return value[key];
}

// Reads and writes a field, or a part of its value.
class FieldHandle {
public:
    // Keeps a reference to the access, so a handle must not be kept after the callback given to
    // WithField returns.
    FieldHandle(FieldAccess& access, FieldPath path, std::string field)
        : access_(access), path_(std::move(path)), field_(std::move(field)) {}
    bool isMethod() const { return access_.isMethod(); }
    Json Call(const Json& args) const { return access_.Call(args); }
    Json Get() const {
        Json value = access_.Get();
        Json* part = &value;
        for (auto& step : path_.steps) part = &Step(*part, step, field_);
        return *part;
    }
    // A part is written by reading the whole value, replacing the part in that copy and storing
    // the whole again. Setting the x of {"x":1,"y":2} to 5 stores {"x":5,"y":2}, so the field's
    // setter sees a complete value.
    void Set(const Json& newValue) const {
        if (path_.steps.empty()) return access_.Set(newValue);
        Json value = access_.Get();
        Json* part = &value;
        for (auto& step : path_.steps) part = &Step(*part, step, field_);
        *part = newValue;
        access_.Set(value);
    }

private:
    FieldAccess& access_;
    FieldPath path_;
    std::string field_;
};

// Runs `use` on the described member `ref` of the object.
void WithField(SceneObject& o, const FieldRef& ref, const std::function<void(FieldHandle&)>& use) {
    // The longest leading part of the text that names a field is the field; the rest goes into its value.
    std::vector<size_t> ends{std::string::npos};
    // For "a.b[0]" the candidates are the whole text, then "a.b", then "a", so a field with a dot
    // in its own name wins over a part of a shorter one. The loop stops at index 1, as a name
    // cannot be empty.
    for (size_t i = ref.field.size(); i-- > 1;)
        if (ref.field[i] == '.' || ref.field[i] == '[') ends.push_back(i);
    // Describes the first component of the wanted type, or the object itself, to the given
    // visitor. False means the object has no such component.
    auto describe = [&](Fields& f) {
        if (ref.type == "SceneObject") {
            ObjectFields of{o};
            of.Describe(f);
            return true;
        }
        for (auto& c : o.components())
            if (c->TypeName() == ref.type) {
                c->Describe(f);
                return true;
            }
        return false;
    };
    for (size_t end : ends) {
        FieldAccess probe(ref.field.substr(0, end));
        // Without the component no shorter name can match either, so the search ends and the code
        // below reports it.
        if (!describe(probe)) break;
        if (!probe.found()) continue;
        FieldPath path = SplitFieldPath(ref.field, end == std::string::npos ? ref.field.size() : end);
        // The probe only asked whether the name exists. The access handed to the callback is a new
        // one, made from the name that SplitFieldPath gives.
        FieldAccess access(path.name);
        describe(access);
        FieldHandle handle(access, std::move(path), ref.type + "." + ref.field);
        use(handle);
        return;
    }
    // No leading part named a field. One more lookup by the shortest name leads to the right
    // message: the component is not there, with a list of those that are, or the field is not,
    // with a list of the component's fields.
    FieldPath path = SplitFieldPath(ref.field, ref.field.find_first_of(".["));
    FieldAccess access(path.name);
    if (ref.type == "SceneObject") {
        ObjectFields of{o};
        of.Describe(access);
    } else {
        Component* target = nullptr;
        std::string types;
        for (auto& c : o.components()) {
            std::string t = c->TypeName();
            types += (types.empty() ? "" : ", ") + t;
            if (!target && t == ref.type) target = c.get();
        }
        if (!target)
            throw ScriptError("no component " + ref.type + " on \"" + o.Path() + "\" (components: " + types +
                              ")");
        target->Describe(access);
        if (!access.found()) {
            FieldDump dump;
            target->Describe(dump);
            std::string names;
            for (auto it = dump.values.begin(); it != dump.values.end(); ++it)
                names += (names.empty() ? "" : ", ") + it.key();
            throw ScriptError("no field " + path.name + " in " + ref.type + " (fields: " + names + ")");
        }
    }
    if (!access.found()) throw ScriptError("no field " + path.name + " in " + ref.type);
    FieldHandle handle(access, std::move(path), ref.type + "." + ref.field);
    use(handle);
}

// The tolerance is 0.00001 for expected values up to 1 in size and grows with them beyond that:
// against 1000 it is 0.01, so 1000.005 counts as equal.
bool NumbersClose(double a, double b) {
    return std::abs(a - b) <= 1e-5 * std::max(1.0, std::abs(b));
}

// Arrays go element by element so that the tolerance reaches the numbers inside, as in a position.
// Objects are compared exactly, numbers within them included.
bool JsonEqual(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) return NumbersClose(a.get<double>(), b.get<double>());
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!JsonEqual(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// Only == and != use the tolerance. The ordering operators compare exactly, so 0.999999 is both ==
// 1 and < 1. They also refuse anything but numbers.
bool Compare(const Json& value, const std::string& op, const Json& expected) {
    if (op == "==") return JsonEqual(value, expected);
    if (op == "!=") return !JsonEqual(value, expected);
    if (!value.is_number() || !expected.is_number())
        throw ScriptError("operator " + op + " needs numbers, got " + Tidy(value).dump() + " and " +
                          expected.dump());
    double a = value.get<double>(), b = expected.get<double>();
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
    throw ScriptError("unknown operator \"" + op + "\" (use == != < <= > >=)");
}

nlohmann::ordered_json DumpObject(SceneObject& o) {
    nlohmann::ordered_json j;
    j["path"] = o.Path();
    j["name"] = o.name;
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    j["tag"] = o.tag;
    j["position"] = Tidy(FieldCodec<glm::vec3>::ToJson(o.transform().position()));
    j["eulerAngles"] = Tidy(FieldCodec<glm::vec3>::ToJson(o.transform().eulerAngles()));
    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    for (auto& c : o.components()) {
        FieldDump dump;
        c->Describe(dump);
        components.push_back(
            {{"type", c->TypeName()}, {"enabled", c->enabled()}, {"fields", Tidy(dump.values)}});
    }
    j["components"] = components;
    return j;
}

// One script line: the text (a JSON value may hold spaces) and its words, the command first.
struct ScriptLine {
    // These refer to the locals of Run, so a ScriptLine is good only while its command runs.
    const std::string& text;
    const std::vector<std::string>& words;
    const std::string& operator[](size_t i) const { return words[i]; }
    size_t size() const { return words.size(); }
};

constexpr size_t kAnyWords = SIZE_MAX;

// A flight that did not reach its target: the run fails like an expect, and stops there.
struct FlightFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// Holds the command handlers, which share one signature so that the table can point to them. It
// goes through the runner for runFrame and screenshot at each use, so a callback replaced after
// construction takes effect.
struct ScenarioRunner::Impl {
    ScenarioRunner& runner;
    std::ostream& out;
    std::ostream& err;
    // Set by `expect` and `ad count` and not cleared afterwards, so one failure makes the final
    // status 1 however many later checks hold.
    bool anyExpectFailed = false;

    // A script command: the line's words, the command's own included, must number from `minWords`
    // to `maxWords`; otherwise the usage line is the error.
    struct Command {
        const char* name;
        const char* usage;
        size_t minWords, maxWords;
        void (Impl::*run)(const ScriptLine&);
    };

    // Every command, in the order `help` lists them. A new command is one entry here and its handler.
    static const std::vector<Command>& Commands() {
        // Commands that end in a JSON value have no upper limit, because spaces inside the value
        // split it into more words: "set P T.f [1, 2]" has five. The first word tells press,
        // release and click apart in their shared handler.
        static const std::vector<Command> commands{
            {"load", "load SCENE", 2, 2, &Impl::Load},
            {"frames", "frames N", 2, 2, &Impl::Frames},
            {"seconds", "seconds S", 2, 2, &Impl::Seconds},
            {"until", "until PATH Type.field OP JSON [within SECONDS]", 5, kAnyWords, &Impl::Until},
            {"axis", "axis NAME VALUE", 3, 3, &Impl::Axis},
            {"touch", "touch down|move|up FINGER X Y", 5, 5, &Impl::Touch},
            {"press", "press|release|click PATH", 2, 2, &Impl::Control},
            {"release", "press|release|click PATH", 2, 2, &Impl::Control},
            {"click", "press|release|click PATH", 2, 2, &Impl::Control},
            {"pref", "pref get KEY DEFAULT | pref set KEY VALUE | pref save", 2, kAnyWords, &Impl::Pref},
            {"get", "get PATH [Type.field]", 2, 3, &Impl::Get},
            {"set", "set PATH Type.field JSON", 4, kAnyWords, &Impl::Set},
            {"call", "call PATH Type.Method [JSON ...]", 3, kAnyWords, &Impl::Call},
            {"expect", "expect PATH Type.field OP JSON", 5, kAnyWords, &Impl::Expect},
            {"time", "time", 1, 1, &Impl::Time},
            {"screenshot", "screenshot FILE", 2, 2, &Impl::Screenshot},
            {"ad",
             "ad reward NAME | ad call METHOD [ARGUMENT] | ad calls | ad count METHOD [ARGUMENT] OP N | ad "
             "clear",
             2, kAnyWords, &Impl::Ad},
            {"fly", "fly PATH [within SECONDS]", 2, 4, &Impl::Fly},
            {"draw", "draw PART|PATH [until PATH Type.field OP JSON] [within SECONDS]", 2, kAnyWords,
             &Impl::Draw},
            {"sting", "sting [within SECONDS]", 1, 3, &Impl::Sting},
            {"lead", "lead PART|PATH [until PATH Type.field OP JSON] [within SECONDS]", 2, kAnyWords,
             &Impl::Lead},
            {"help", "help", 1, 1, &Impl::Help},
        };
        return commands;
    }

    // The usage of every command, a line each; forms of one command separated by " | " get a line each.
    static std::vector<std::string> UsageLines() {
        std::vector<std::string> lines;
        for (const Command& c : Commands()) {
            std::string usage = c.usage;
            // The separator needs a space on both sides, so "pref get ... | pref set ... | pref
            // save" gives three lines while "PART|PATH" stays whole. A form already listed is
            // skipped, so the usage shared by press, release and click appears once.
            for (size_t start = 0;;) {
                size_t bar = usage.find(" | ", start);
                std::string form =
                    usage.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
                if (std::find(lines.begin(), lines.end(), form) == lines.end()) lines.push_back(form);
                if (bar == std::string::npos) break;
                start = bar + 3;
            }
        }
        return lines;
    }

    void RunCommand(const ScriptLine& line) {
        const std::string& name = line[0];
        for (const Command& c : Commands()) {
            if (name != c.name) continue;
            // Checked before the handler runs, so a handler may index words up to its minimum
            // without a test of its own.
            if (line.size() < c.minWords || line.size() > c.maxWords)
                throw ScriptError(std::string("usage: ") + c.usage);
            (this->*c.run)(line);
            return;
        }
        std::string known;
        for (const std::string& usage : UsageLines()) known += "\n  " + usage;
        throw ScriptError("unknown command \"" + name + "\"; the commands are:" + known);
    }

    // Keys come out in the order written here.
    void Print(const nlohmann::ordered_json& j) { out << JsonLine(j) << "\n" << std::flush; }

    // For subcommands, whose forms each take their own number of words within the wide range the
    // table allows.
    void Need(const ScriptLine& w, size_t min, size_t max, const char* usage) {
        if (w.size() < min || w.size() > max) throw ScriptError(std::string("usage: ") + usage);
    }

    void RunFrames(long n) {
        for (long i = 0; i < n; ++i) runner.runFrame();
    }

    // ---- the commands ---------------------------------------------------------------------------

    void Load(const ScriptLine& w) {
        if (!SceneManager::Has(w[1])) {
            std::string names;
            for (auto& n : SceneManager::Names()) names += (names.empty() ? "" : ", ") + n;
            throw ScriptError("no scene \"" + w[1] + "\" (scenes: " + names + ")");
        }
        // The load finishes over several frames, so frames are run until it reports done. After
        // about 600 of them, 10 seconds of game time, the command gives up.
        auto op = SceneManager::LoadSceneAsync(w[1]);
        for (int i = 0; !op->isDone; ++i) {
            if (i > 600) throw ScriptError("scene \"" + w[1] + "\" did not load");
            runner.runFrame();
        }
    }

    void Frames(const ScriptLine& w) {
        int n = ParseInt(w[1], "frames");
        if (n < 0) throw ScriptError("frames must not be negative");
        RunFrames(n);
    }

    void Seconds(const ScriptLine& w) { RunFrames(FramesIn(ParseSeconds(w[1], "seconds"), "seconds")); }

    // "PATH Type.field OP JSON [within SECONDS]" from word `first` on: what `until` waits for.
    struct Condition {
        std::string path, op, text;
        FieldRef ref;
        Json expected;
        float within = 60;
    };

    static Condition ParseCondition(const ScriptLine& w, size_t first) {
        Condition c;
        // The value is taken from the raw text, as splitting would lose its spacing, and
        // TakeWithin must cut off the time limit before the JSON is parsed. In "until P T.hp < 5
        // within 10" the condition starts at word 1 and the rest at word 4: "5 within 10" leaves 5
        // as the value and 10 as the limit.
        std::string rest = Rest(w.text, first + 3);
        c.within = TakeWithin(rest, 60);
        c.path = w[first];
        c.op = w[first + 2];
        c.expected = ParseJson(rest);
        c.ref = SplitField(w[first + 1]);
        c.text = c.path + " " + w[first + 1] + " " + c.op + " " + c.expected.dump();
        return c;
    }

    // Whether it holds now; `last` says what was seen otherwise. An object not there yet (a scene
    // still loading) is "not yet".
    bool Holds(const Condition& c, std::string& last) {
        Json value;
        std::string missing;
        // Only the lookup is guarded. Compare runs outside the try, so an unknown operator or an
        // ordering of non-numbers ends the wait at once. A misspelt path or field is taken for
        // "not yet" and shows up in the message once the time is out.
        try {
            WithField(ResolvePath(c.path), c.ref, [&](FieldHandle& a) { value = a.Get(); });
        } catch (const ScriptError& e) {
            missing = e.what();
        }
        if (missing.empty() && Compare(value, c.op, c.expected)) return true;
        last = missing.empty() ? "last value " + Tidy(value).dump() : missing;
        return false;
    }

    void Until(const ScriptLine& w) {
        Condition c = ParseCondition(w, 1);
        long limit = FramesIn(c.within, "within");
        std::string last;
        // The test comes before the frame, so a condition that already holds costs none. With a
        // limit of 60 frames it is tested 61 times, the last after the final frame.
        for (long i = 0; !Holds(c, last); ++i) {
            if (i >= limit)
                throw ScriptError("until " + c.text + " did not hold within " + std::to_string(c.within) +
                                  " s (" + last + ")");
            runner.runFrame();
        }
    }

    // Steers the mosquito with the stick and a dragged finger until its mouth meets PATH.
    void Fly(const ScriptLine& w) {
        float within = Within(w, "fly PATH [within SECONDS]");
        SceneObject& target = ResolvePath(w[1]);
        Autopilot pilot(Mosquito("fly"), target);
        long limit = FramesIn(within, "within");
        for (long i = 0;; ++i) {
            // The pilot gives its input before the frame that acts on it. The time reported counts
            // the frames run before contact: reaching the target at i = 90 reports 1.5 seconds.
            if (pilot.Step()) {
                Print({{"fly", w[1]}, {"ok", true}, {"seconds", Tidy(Json(float(i) * kFrameTime))}});
                return;
            }
            if (i >= limit) {
                Print(
                    {{"fly", w[1]}, {"ok", false}, {"error", "did not reach it in time: " + pilot.Where()}});
                // Not a ScriptError, so the script stops with status 1, as for a failed
                // expectation, and not with 2.
                throw FlightFailed(pilot.Where());
            }
            runner.runFrame();
        }
    }

    // "within SECONDS" after the path, 60 s if not given.
    static float Within(const ScriptLine& w, const char* usage) {
        // Expects the whole line to be a command and a target, with or without the limit. Three
        // words pass the command table for `fly` but are refused here.
        if (w.size() == 2) return 60;
        if (w.size() != 4 || w[2] != "within") throw ScriptError(std::string("usage: ") + usage);
        return ParseSeconds(w[3], "within");
    }

    // Takes the roots in order, each before its own descendants, and returns the first match or
    // null.
    static SceneObject* FindNamed(Scene& scene, std::string_view name) {
        for (SceneObject* root : scene.roots()) {
            if (root->name == name) return root;
            if (Transform* found = root->transform().FindDescendant(name)) return &found->object();
        }
        return nullptr;
    }

    static SceneObject& Mosquito(const char* command) {
        SceneObject* mosquito = SceneManager::Active().FindWithTag("Player");
        if (!mosquito)
            throw ScriptError(std::string(command) + ": no mosquito (an object tagged Player) in the scene");
        return *mosquito;
    }

    // She swats or sprays from her bed (what a player sees her do).
    static bool Swatting(const Ref<Woman>& her) {
        Animator* animator = her ? her->human()->animator.get() : nullptr;
        if (!animator) return false;
        // The next state is looked at as well as the current one, so a swing also counts while the
        // animator is still on its way into it.
        for (const AnimatorStateInfo& s : {animator->GetCurrentStateInfo(0), animator->GetNextStateInfo(0)})
            for (const char* name : {"SleepRightWave", "SleepUpWave", "SleepRightAttack", "SleepUpAttack"})
                if (s.IsName(name)) return true;
        return false;
    }

    // Holds the action button on her until a draw from one body part completes: flies to the
    // nearest of her hit zones of that part (a BloodType name) or to the zone at a PATH, flies back
    // whenever she knocks the mosquito off, and tries her next zone of the part when one stays out
    // of reach or keeps breaking the draw off. With "until PATH Type.field OP JSON" it goes on
    // drawing, draw after draw, until that holds.
    void Draw(const ScriptLine& w) { DrawFrom(w, false); }

    // As draw, but while she hunts the mosquito it circles the living room's coffee table just ahead
    // of her instead of keeping away, so that she keeps walking round after it.
    void Lead(const ScriptLine& w) { DrawFrom(w, true); }

    // Does the work of both draw and lead, one frame for each turn of the loop. A turn first tests
    // for success and for the mosquito's death, then flees if she is hunting it, and otherwise
    // flies to the zone, holds the button while in contact and changes zone when that does not
    // work out.
    void DrawFrom(const ScriptLine& w, bool lead) {
        const char* usage = lead ? "lead PART|PATH [until PATH Type.field OP JSON] [within SECONDS]"
                                 : "draw PART|PATH [until PATH Type.field OP JSON] [within SECONDS]";
        std::optional<Condition> until;
        float within = 60;
        // The third word decides the form. With a condition the line has at least seven words, the
        // condition starts at word 3, and the time limit comes from it.
        if (w.size() > 2 && w[2] == "until") {
            if (w.size() < 7) throw ScriptError(std::string("usage: ") + usage);
            until = ParseCondition(w, 3);
            within = until->within;
        } else {
            if (w.size() > 4) throw ScriptError(std::string("usage: ") + usage);
            within = Within(w, usage);
        }
        SceneObject& mosquito = Mosquito(w[0].c_str());
        auto* player = mosquito.GetComponent<PlayerManager>();
        auto* action = SceneManager::Active().FindComponent<OnButtonPressed>();
        if (!player || !action)
            throw ScriptError(w[0] + ": the scene has no mosquito's state or no action button");
        std::vector<Ref<SceneObject>> zones;
        BloodType part{};
        // A body part's name is tried first, so an object whose path reads the same cannot be
        // reached by it here.
        if (auto named = EnumFromName<BloodType>(w[1])) {
            part = *named;
            for (HumanSkin* skin : SceneManager::Active().FindComponents<HumanSkin>())
                if (skin->bloodType == part) zones.push_back(&skin->object());
            if (zones.empty()) throw ScriptError(w[0] + ": she has no hit zone of the part " + w[1]);
            glm::vec3 from = mosquito.transform().position();
            // Sorted once by the distance at the start, nearest first. The order stays as it is
            // while she and the mosquito move.
            std::sort(zones.begin(), zones.end(), [&](const Ref<SceneObject>& a, const Ref<SceneObject>& b) {
                return glm::distance(a->transform().position(), from) <
                       glm::distance(b->transform().position(), from);
            });
        } else {
            SceneObject& target = ResolvePath(w[1]);
            auto* skin = target.GetComponent<HumanSkin>();
            if (!skin)
                throw ScriptError(w[0] + ": " + w[1] + " is neither a body part nor one of her hit zones");
            part = skin->bloodType;
            zones.push_back(&target);
        }
        Ref<SceneObject> button = &action->object();
        bool done = false;
        int completed = 0; // draws of any part
        // The handler only records, and the loop acts on it in its next turn. It writes to locals
        // of this call, so the connection must not outlive it. Draws from other parts are counted
        // too, since they also set the progress back without having been broken off.
        Connection heard = player->drawCompleted.Connect([&done, &completed, part](BloodType drawn) {
            ++completed;
            if (drawn == part) done = true;
        });
        Ref<Woman> her = SceneManager::Active().FindComponent<Woman>();
        size_t zone = 0;
        auto pilot = std::make_unique<Autopilot>(mosquito, *zones[zone]);
        // Where to keep away from her while she hunts: the far end of the home. Leading her, a point
        // of the run's own goes round the coffee table ahead of the mosquito, and the mosquito after it.
        Ref<SceneObject> hideout = FindNamed(SceneManager::Active(), "livingRoomSpawn");
        SceneObject* table = lead ? FindNamed(SceneManager::Active(), "CoffeeTable") : nullptr;
        if (lead && !table) throw ScriptError("lead: the home has no CoffeeTable to lead her round");
        Ref<SceneObject> lure;
        // Leading, the hideout and the lure are the same object, so the pilot that flees to the
        // hideout follows the lure as it moves.
        if (lead) hideout = lure = &SceneManager::Active().CreateObject("LeadLure");
        // Destroys the lure however the function is left, including by the exception that fail
        // throws. For `draw` the reference is empty and nothing happens.
        struct DropLure {
            Ref<SceneObject>& lure;
            ~DropLure() {
                if (lure) SceneManager::Active().Destroy(*lure);
            }
        } dropLure{lure};
        // True while the pilot is aimed at the hideout and not at a zone, so a new pilot is made
        // only when that changes.
        bool hiding = false;
        bool held = false;
        // Both count frames in a row without contact. offFrames decides when to let go of the
        // button (over 10) and apartFrames when to change zone (over 300, which is 5 seconds).
        // next_zone clears only the second, so each new zone gets its full time.
        int offFrames = 0, apartFrames = 0;
        // Does nothing unless the button is held, so it can be called on any way out. `held` is
        // cleared even if the button object is gone.
        auto let_go = [&] {
            if (held && button) script::Release(*button);
            held = false;
        };
        auto next_zone = [&] {
            let_go();
            apartFrames = 0;
            pilot.reset();
            // Wraps round: with three zones, 2 is followed by 0, so zones that failed earlier get
            // another turn.
            zone = (zone + 1) % zones.size();
            pilot = std::make_unique<Autopilot>(mosquito, *zones[zone]);
        };
        // A draw that starts over on its own while she is awake: the mosquito sits where her moving
        // body keeps brushing it off.
        int restarts = 0, completedBefore = 0;
        float progressBefore = 0;
        long limit = FramesIn(within, "within");
        int draws = 0;
        std::string last;
        // Always throws, so nothing after a call to it runs. With a condition, the reason passed
        // in is replaced by the condition and what was last seen of it.
        auto fail = [&](std::string why) {
            if (until) why = "until " + until->text + " did not hold in time (" + last + "): ";
            Print({{w[0], w[1]}, {"ok", false}, {"error", why + pilot->Where()}});
            throw FlightFailed(pilot->Where());
        };
        for (long i = 0;; ++i) {
            // With a condition a finished draw only adds to the count and the loop goes on;
            // without one, `done` stays set and ends the command just below.
            if (done && until) {
                done = false;
                ++draws;
            }
            if (done || (until && Holds(*until, last))) {
                let_go();
                nlohmann::ordered_json report{{w[0], w[1]}};
                if (until) report["until"] = until->text;
                report["ok"] = true;
                report["seconds"] = Tidy(Json(float(i) * kFrameTime));
                if (until) report["draws"] = draws;
                Print(report);
                return;
            }
            // Tested after success, so a draw that completes in the same frame as the mosquito's
            // death still counts.
            if (player->hp() <= 0) fail("the mosquito is down: ");
            // Found and hunted: keep away from her until she gives up, then back to drawing.
            if (player->beFind && hideout) {
                if (lure) {
                    constexpr float kRadius = 1.6f, kAhead = 0.8f; // metres, radians
                    glm::vec3 centre = table->transform().position(), at = mosquito.transform().position();
                    // The lure is placed anew each frame from where the mosquito is, 0.8 radians
                    // further round, so it is never caught up with. A mosquito straight along +x
                    // from the table has angle 0, and the lure goes about 1.11 along x and 1.15
                    // along z from the centre.
                    float angle = std::atan2(at.z - centre.z, at.x - centre.x) + kAhead;
                    lure->transform().SetPosition(
                        {centre.x + kRadius * std::cos(angle), 1.25f, centre.z + kRadius * std::sin(angle)});
                }
                if (!hiding) {
                    let_go();
                    pilot = std::make_unique<Autopilot>(mosquito, *hideout);
                    hiding = true;
                }
                // The result is ignored, as reaching the hideout achieves nothing in itself; only
                // her giving up ends this branch.
                pilot->Step();
                // The limit has to be tested here too, because `continue` skips the test at the
                // end of the loop.
                if (i >= limit) fail("still hunted when the time ran out: ");
                runner.runFrame();
                continue;
            }
            // The hunt is over: a new pilot heads for the zone that was being worked before.
            if (hiding) {
                hiding = false;
                pilot = std::make_unique<Autopilot>(mosquito, *zones[zone]);
            }
            // Progress that falls without a completed draw means the draw was broken off. A fall
            // from 1.2 to 0 with the count unchanged is a restart; the same fall with the count
            // gone from 0 to 1 is a finished draw and clears the tally. Restarts while she sleeps
            // are not counted.
            if (completed != completedBefore) {
                restarts = 0;
            } else if (player->staSmokingTime < progressBefore) {
                if (her && !her->human()->sleep) ++restarts;
                // Swatted or sprayed off: let go while she does it, as drawing under her hand only
                // wears her patience and the draw starts over anyway.
                if (Swatting(her)) let_go();
            }
            progressBefore = player->staSmokingTime;
            completedBefore = completed;
            // Two broken draws are enough to move on, but only if there is another zone to go to.
            if (restarts >= 2 && zones.size() > 1) {
                restarts = 0;
                next_zone();
            }
            bool on = pilot->Step();
            // A draw in progress counts as contact even in a frame where the pilot reports none,
            // so a small slip does not make it let go.
            offFrames = on || player->inSmoking ? 0 : offFrames + 1;
            // Press returns an error text, empty if it worked. `held` is set only then, so a
            // refused press is tried again in the next frame.
            if (on && !held && button && !Swatting(her)) held = script::Press(*button).empty();
            // Knocked off her (or never there): let go and fly back before pressing again.
            if (held && offFrames > 10) let_go();
            // A zone out of reach for a while (she lies on it, or turned): try the next one.
            apartFrames = offFrames == 0 ? 0 : apartFrames + 1;
            if (apartFrames > 300 && zones.size() > 1) next_zone();
            if (i >= limit) {
                // Let go first, as fail does not return.
                let_go();
                fail("no draw completed in time: ");
            }
            runner.runFrame();
        }
    }

    // Battle: fights her as a player who keeps moving (StingRun: in at a part of her that her hand
    // cannot reach, a sting, out again, out of the way of her spray), until she is down.
    void Sting(const ScriptLine& w) {
        float within = 60;
        if (w.size() > 1) {
            if (w.size() != 3 || w[1] != "within") throw ScriptError("usage: sting [within SECONDS]");
            within = ParseSeconds(w[2], "within");
        }
        SceneObject& mosquito = Mosquito("sting");
        auto* action = SceneManager::Active().FindComponent<OnButtonPressed>();
        auto* woman = SceneManager::Active().FindComponent<Woman>();
        if (!action || !woman) throw ScriptError("sting: the scene has no action button or no woman");
        Ref<Woman> her = woman;
        Ref<SceneObject> button = &action->object();
        StingRun fight(mosquito, *woman);
        long limit = FramesIn(within, "within");
        for (long i = 0;; ++i) {
            // A reference that has gone empty counts as a win, like the Dead state. The test comes
            // before the time limit, so a win in the last frame still counts.
            if (!her || her->state == Woman::State::Dead) {
                fight.Release();
                Print({{"sting", "her"}, {"ok", true}, {"seconds", Tidy(Json(float(i) * kFrameTime))}});
                return;
            }
            // Step returns whether to sting in this frame, and a sting is one click of the action
            // button.
            if (fight.Step() && button) script::Click(*button);
            auto* player = mosquito.GetComponent<PlayerManager>();
            // Running out of time and losing the mosquito end the same way; only the reason in the
            // report differs.
            if (i >= limit || (player && player->hp() <= 0)) {
                fight.Release();
                std::string why =
                    player && player->hp() <= 0
                        ? "the mosquito is down with her at " + std::to_string(her->hp()) + " hit points: "
                        : "she is still up: ";
                Print({{"sting", "her"}, {"ok", false}, {"error", why + fight.Where()}});
                throw FlightFailed(fight.Where());
            }
            runner.runFrame();
        }
    }

    void Axis(const ScriptLine& w) {
        // The script functions report trouble as text, empty if there is none. Here, as in Touch
        // and Control, it becomes an exception so that the script stops at this line.
        std::string e = script::Axis(w[1], ParseFloat(w[2], "the axis value"));
        if (!e.empty()) throw ScriptError(e);
    }

    void Touch(const ScriptLine& w) {
        if (w[1] != "down" && w[1] != "move" && w[1] != "up")
            throw ScriptError("touch phase must be down, move or up, got \"" + w[1] + "\"");
        int finger = ParseInt(w[2], "the finger");
        glm::vec2 p(ParseFloat(w[3], "x"), ParseFloat(w[4], "y"));
        std::string e = script::Touch(w[1], finger, p);
        if (!e.empty()) throw ScriptError(e);
    }

    // press, release and click.
    void Control(const ScriptLine& w) {
        SceneObject& o = ResolvePath(w[1]);
        std::string e = w[0] == "press"     ? script::Press(o)
                        : w[0] == "release" ? script::Release(o)
                                            : script::Click(o);
        if (!e.empty()) throw ScriptError(e);
    }

    void Pref(const ScriptLine& w) {
        PreferenceStore& prefs = PreferenceStore::Global();
        if (w[1] == "get") {
            Need(w, 4, 4, "pref get KEY DEFAULT");
            // The default is parsed even if the key is present, so one that is not a whole number
            // is an error either way.
            Print({{"pref", w[2]}, {"value", prefs.GetInt(w[2], ParseInt(w[3], "the default"))}});
        } else if (w[1] == "set") {
            Need(w, 4, 4, "pref set KEY VALUE");
            prefs.SetInt(w[2], ParseInt(w[3], "the value"));
        } else if (w[1] == "save") {
            Need(w, 2, 2, "pref save");
            prefs.Save();
        } else {
            throw ScriptError("pref takes get, set or save, got \"" + w[1] + "\"");
        }
    }

    void Get(const ScriptLine& w) {
        SceneObject& o = ResolvePath(w[1]);
        if (w.size() == 2) {
            Print(DumpObject(o));
            return;
        }
        WithField(o, SplitField(w[2]), [&](FieldHandle& a) {
            if (a.isMethod()) throw ScriptError(w[2] + " is a method: use call");
            Print({{"path", w[1]}, {"field", w[2]}, {"value", Tidy(a.Get())}});
        });
    }

    void Set(const ScriptLine& w) {
        // Parsed before anything is looked up, so malformed JSON stops the command before the
        // object is touched.
        Json value = ParseJson(Rest(w.text, 3));
        WithField(ResolvePath(w[1]), SplitField(w[2]), [&](FieldHandle& a) {
            if (a.isMethod()) throw ScriptError(w[2] + " is a method: use call");
            try {
                a.Set(value);
            } catch (const FieldError& e) {
                throw ScriptError(w[2] + ": " + e.what());
            }
        });
    }

    void Call(const ScriptLine& w) {
        // The arguments end up as one array. "[1, 2]" is valid JSON as a whole and becomes a
        // single argument that is itself an array; "1 2" is not, so it is split into two. "[1,2]
        // 3" also gives two, but "[1, 2] 3" fails, as the split cuts the array at its space.
        Json args = Json::array();
        std::string rest = Rest(w.text, 3);
        if (!rest.empty()) {
            // One JSON value, or several separated by spaces (each without spaces).
            if (Json::accept(rest)) {
                args.push_back(ParseJson(rest));
            } else {
                for (auto& word : Words(rest)) args.push_back(ParseJson(word));
            }
        }
        WithField(ResolvePath(w[1]), SplitField(w[2]), [&](FieldHandle& a) {
            if (!a.isMethod()) throw ScriptError(w[2] + " is a field, not a method");
            Json result = a.Call(args);
            Print({{"path", w[1]}, {"call", w[2]}, {"value", Tidy(result)}});
        });
    }

    void Expect(const ScriptLine& w) {
        Json expected = ParseJson(Rest(w.text, 4));
        WithField(ResolvePath(w[1]), SplitField(w[2]), [&](FieldHandle& a) {
            Json value = a.Get();
            // A comparison that fails is recorded and printed, and the script goes on. A lookup
            // that fails, or an operator that cannot be used, throws and stops it.
            bool ok = Compare(value, w[3], expected);
            if (!ok) anyExpectFailed = true;
            Print({{"path", w[1]}, {"field", w[2]}, {"value", Tidy(value)}, {"ok", ok}});
        });
    }

    void Time(const ScriptLine&) {
        // The nb:: is needed because inside this struct the plain name Time means this handler.
        Print({{"time", Tidy(nb::Time::time)},
               {"deltaTime", Tidy(nb::Time::deltaTime)},
               {"timeScale", Tidy(nb::Time::timeScale)},
               {"frame", nb::Time::frameCount}});
    }

    void Screenshot(const ScriptLine& w) {
        // An unset callback means the run has no way to take a picture, which is told apart from a
        // picture that could not be written.
        if (!runner.screenshot) throw ScriptError("screenshot needs a window (run without --headless)");
        if (!runner.screenshot(w[1])) throw ScriptError("could not write the screenshot " + w[1]);
    }

    // The advertising layer as the game sees it: post a reward, call the bridge as the game would,
    // list or count the calls made, forget them.
    void Ad(const ScriptLine& w) {
        // The subcommands need a bridge that records its calls, so with any other kind they all
        // stop here.
        auto* bridge = dynamic_cast<RecordingAdBridge*>(&CurrentAdBridge());
        if (!bridge) throw ScriptError("the ad bridge of this run keeps no record of its calls");
        const std::string& sub = w[1];
        if (sub == "reward") {
            Need(w, 3, 3, "ad reward NAME");
            if (bridge->mode() == AdRewardMode::Deny)
                throw ScriptError("this run denies every reward (--ads deny); use --ads manual to post one");
            // The default runFrame calls DeliverAdRewards at the start of a frame, so a script has
            // to run a frame before it checks what the reward did.
            PostAdReward(w[2]);
        } else if (sub == "call") {
            Need(w, 3, 4, "ad call METHOD [ARGUMENT]");
            bridge->Call(w[2], w.size() == 4 ? w[3] : "");
        } else if (sub == "calls") {
            Need(w, 2, 2, "ad calls");
            for (const auto& call : bridge->calls())
                Print({{"adCall", call.method}, {"argument", call.argument}, {"frame", call.frame}});
        } else if (sub == "count") {
            Need(w, 5, 6, "ad count METHOD [ARGUMENT] OP N");
            // The operator is the last word but one in both forms, so the word count alone tells
            // whether an argument was given. "ad count show top == 2" has six words and counts
            // only calls of show with "top"; without "top", calls of show count whatever their
            // argument.
            bool withArgument = w.size() == 6;
            const std::string& op = w[w.size() - 2];
            int expected = ParseInt(w.words.back(), "the number of calls");
            int count = 0;
            for (const auto& call : bridge->calls())
                if (call.method == w[2] && (!withArgument || call.argument == w[3])) ++count;
            bool ok = Compare(count, op, expected);
            if (!ok) anyExpectFailed = true;
            nlohmann::ordered_json j{{"adCount", w[2]}};
            if (withArgument) j["argument"] = w[3];
            j["value"] = count;
            j["ok"] = ok;
            Print(j);
        } else if (sub == "clear") {
            Need(w, 2, 2, "ad clear");
            bridge->ClearCalls();
        } else {
            throw ScriptError("ad takes reward, call, calls, count or clear, got \"" + sub + "\"");
        }
    }

    void Help(const ScriptLine&) {
        for (const std::string& usage : UsageLines()) Print({{"usage", usage}});
    }
};

std::string ScenarioRunner::CommandList() {
    std::string list;
    for (const std::string& usage : Impl::UsageLines()) list += "  " + usage + "\n";
    return list;
}

// The Impl only stores the reference to this runner, which is still under construction. The frame
// set here delivers advert rewards before the scene runs, so the scene can react to them in that
// same frame.
ScenarioRunner::ScenarioRunner(std::ostream& out, std::ostream& err) : impl_(new Impl{*this, out, err}) {
    runFrame = [] {
        DeliverAdRewards();
        SceneManager::RunFrame(kFrameTime);
    };
}

ScenarioRunner::~ScenarioRunner() {
    delete impl_;
}

int ScenarioRunner::Run(std::istream& script) {
    Impl& m = *impl_;
    // The previous sink is kept and put back at the end, whichever of the outcomes below is
    // reached.
    LogSink previous = SetLogSink([&m](std::string_view line) { m.Print({{"log", std::string(line)}}); });
    std::string line;
    int lineNumber = 0;
    int status = 0;
    try {
        while (std::getline(script, line)) {
            ++lineNumber;
            line = StripComment(line);
            std::vector<std::string> words = Words(line);
            if (words.empty()) continue;
            try {
                m.RunCommand(ScriptLine{line, words});
            } catch (const FlightFailed&) {
                // FlightFailed is a std::exception too, so it has to be caught ahead of the
                // general handler; otherwise it would become a ScriptError and end with status 2.
                throw;
            } catch (
                const std::exception& e) { // ScriptError, FieldError, a method given arguments it cannot use
                // Gives the error its line number and turns each std::exception into the one type
                // handled below, so the log sink is also restored after an error thrown by the
                // game's own code.
                throw ScriptError("line " + std::to_string(lineNumber) + ": " + e.what());
            }
        }
        status = m.anyExpectFailed ? 1 : 0;
    } catch (const FlightFailed& e) {
        // The command has already printed its JSON line with the reason, so only the error stream
        // is written here.
        m.err << "nightbite: script line " << lineNumber << ": the flight failed: " << e.what() << "\n";
        status = 1;
    } catch (const ScriptError& e) {
        m.Print({{"error", e.what()}});
        m.err << "nightbite: script " << e.what() << "\n";
        status = 2;
    }
    // The sink refers to this runner's Impl, so it must be replaced before the runner can be
    // destroyed.
    SetLogSink(std::move(previous));
    return status;
}

} // namespace nb
