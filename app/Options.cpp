/*
 * Turns the command line into an Options value, or throws std::invalid_argument with a message fit
 * to show the user. The loop takes the arguments from left to right, each option that needs a
 * value consuming the argument after it, and a repeated option overwrites the earlier one. Rules
 * about which options go together are checked only after the loop, so the order in which they were
 * typed does not matter.
 */
#include "app/Options.h"

#include <cctype>
#include <stdexcept>

namespace nb {

const char* Usage() {
    return "usage: nightbite [options]\n"
           "  --headless          run without window or sound, at a fixed 1/60 s frame time\n"
           "  --script FILE       drive the run from a scenario script (- reads standard input)\n"
           "  --seed N            seed the random generator (replays a run)\n"
           "  --prefs PATH        the saved-progress file to use\n"
           "  --scene NAME        start in this scene\n"
           "  --frames N          run N frames, then exit (in a window: says when the first was shown)\n"
           "  --screenshot FILE   write the last frame to a PNG (with --frames)\n"
           "  --ads MODE          headless adverts: grant (rewards at once), deny (never),\n"
           "                      manual (only what the script posts; the default)\n"
           "  --monkey SEED       random taps, drags, stick, action button and keys from SEED, at\n"
           "                      the fixed frame time, from --scene for --frames (headless: 10\n"
           "                      minutes unless given); prints memory and place each minute\n"
           "  --window WxH        the window's size in screen units (as 1600x900); without it,\n"
           "                      the size the window had when the game was last closed\n"
           "  --fullscreen        start full screen (F11 switches)\n"
           "  --demo              a window that plays the levels by itself, one after another,\n"
           "                      until a key or touch opens the menu\n"
           "  --help              show this text\n";
}

namespace {
// std::stoll stops at the first character it cannot use, so the count of characters used must
// match the length: "12x" uses 2 of 3 and is refused. Text with no number, or one too large, makes
// it throw, and that ends in the same message.
long long ParseNumber(const std::string& option, const std::string& text, long long min, long long max) {
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used);
        if (used == text.size() && v >= min && v <= max) return v;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(option + " expects a whole number from " + std::to_string(min) + " to " +
                                std::to_string(max) + ", got \"" + text + "\"");
}
// "1600x900": each side a whole number from 320x180 up to 16384.
void ParseWindowSize(const std::string& text, Options& o) {
    // Splits at the first x; a second one lands in the height and fails there, as the height must
    // be a number to its last character.
    size_t x = text.find_first_of("xX");
    auto side = [&](const std::string& part, int min, int& out) {
        size_t used = 0;
        try {
            long v = std::stol(part, &used);
            // std::stol would accept a leading space or sign, so the first character must be a
            // digit.
            if (used == part.size() && !part.empty() && std::isdigit(static_cast<unsigned char>(part[0])) &&
                v >= min && v <= 16384) {
                out = static_cast<int>(v);
                return true;
            }
        } catch (const std::exception&) {
        }
        return false;
    };
    // The width may already be stored when the height fails, but the exception discards the whole
    // Options value.
    if (x == std::string::npos || !side(text.substr(0, x), 320, o.windowWidth) ||
        !side(text.substr(x + 1), 180, o.windowHeight))
        throw std::invalid_argument("--window expects WIDTHxHEIGHT from 320x180 to 16384x16384, got \"" +
                                    text + "\"");
}
} // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves the loop on past the value, so whatever follows is taken as it stands: "--script
        // --demo" names a script called "--demo".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--script") {
            o.script = value();
        } else if (arg == "--seed") {
            // The upper limit is the largest 32-bit unsigned number, so the cast loses nothing.
            o.seed = static_cast<unsigned>(ParseNumber(arg, value(), 0, 4294967295LL));
        } else if (arg == "--prefs") {
            o.prefs = value();
            if (o.prefs.empty()) throw std::invalid_argument("--prefs needs a file path");
        } else if (arg == "--scene") {
            o.scene = value();
        } else if (arg == "--frames") {
            // 0 is a valid count and differs from the default -1, which means no limit.
            o.frames = static_cast<int>(ParseNumber(arg, value(), 0, 100000000));
        } else if (arg == "--screenshot") {
            o.screenshot = value();
        } else if (arg == "--ads") {
            std::string mode = value();
            AdRewardMode parsed;
            if (!ParseAdRewardMode(mode, &parsed))
                throw std::invalid_argument("--ads expects grant, deny or manual, got \"" + mode + "\"");
            o.ads = parsed;
        } else if (arg == "--monkey") {
            o.monkey = static_cast<unsigned>(ParseNumber(arg, value(), 0, 4294967295LL));
        } else if (arg == "--window") {
            ParseWindowSize(value(), o);
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--help" || arg == "-h") {
            // Only sets the flag. Parsing goes on, so an unknown option or a forbidden combination
            // still throws.
            o.help = true;
        } else {
            throw std::invalid_argument("unknown option \"" + arg + "\"");
        }
    }
    if (!o.screenshot.empty() && o.headless)
        throw std::invalid_argument("--screenshot needs a window, not --headless");
    if (o.monkey && (!o.script.empty() || o.demo || !o.screenshot.empty()))
        throw std::invalid_argument("--monkey plays by itself: not with --script, --demo or --screenshot");
    if (o.demo && (o.headless || !o.script.empty() || !o.scene.empty()))
        throw std::invalid_argument(
            "--demo plays the levels in a window: not with --headless, --script or --scene");
    if ((o.windowWidth || o.fullscreen) && o.headless)
        throw std::invalid_argument("--window and --fullscreen are for a window, not --headless");
    // windowWidth stands for the whole --window option: a parsed width is at least 320, so 0 means
    // it was not given.
    if ((o.windowWidth || o.fullscreen) && o.demo)
        throw std::invalid_argument("--demo opens its own window: not with --window or --fullscreen");
    // The monkey's adverts reward at once, so what they unlock is played too.
    if (o.monkey && o.headless && !o.ads) o.ads = AdRewardMode::Grant;
    // Comes after the monkey's default above. That default is set only for headless runs, so it
    // cannot trip this check.
    if (o.ads && !o.headless)
        throw std::invalid_argument("--ads is for --headless runs; a window shows the advert stand-in");
    return o;
}

} // namespace nb
