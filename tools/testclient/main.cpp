// quorvant-testclient: the tiny X11 application the integration tests arrange.
//
// One process, one WM_CLASS, one or more top-level windows. It sets exactly the properties
// a window manager and Quorvant look at (no size increments, no toolkit), prints
// "ready <window ids>" once every window is managed, and exits when all of its windows have
// been closed through WM_DELETE_WINDOW (so never while a "nodelete" window is open), or when it
// is killed.
//
// Usage:
//   quorvant-testclient [--display NAME] [--start-after MS]
//                       [--class NAME] [--instance NAME] [--no-pid] [--gtk-app-id ID]
//                       [--title T] [--geometry WxH+X+Y] [--type normal|dialog|utility]
//                       [--minimized]
//                       [--window "title=T;geometry=WxH+X+Y;frame=WxH+X+Y;type=dialog;
//                                  minimized;transient;notitle;oldtitle;nopid;nodelete;
//                                  gtkextents=L,R,T,B;maxsize=WxH"]...
// --display names the X display instead of $DISPLAY; --start-after waits that many
// milliseconds before connecting, as an application that is slow to start.
// Without --window the single-window options describe one window. "geometry" is the client
// area as X11 has it; "frame" is the outer frame, decorations included (the client asks the
// window manager for its frame extents first). "transient" makes the window transient for
// the process's first window; "oldtitle" names the window in WM_NAME only, as programs made
// before _NET_WM_NAME do; "nopid" leaves out _NET_WM_PID on that window only; "nodelete"
// leaves WM_DELETE_WINDOW out of its WM_PROTOCOLS (it lists WM_TAKE_FOCUS only), so the window
// cannot be asked to close. "maxsize" is the largest client area the window takes (the
// maximum size of its WM_NORMAL_HINTS), as a dialog or a fixed-size tool window has.

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Pixels, with position and size in one record. The defaults are what a window gets when no
// geometry is given: 400 by 300 at 100,100.
struct Rect {
    int x = 100;
    int y = 100;
    int width = 400;
    int height = 300;
};

// Everything createWindow() needs to know about one window, filled either by one --window text or
// by the single-window options. A default-constructed spec is already a complete, ordinary window,
// so the parsers only write what the command line names.
struct WindowSpec {
    std::string title = "Test window";
    bool hasTitle = true;
    bool onlyOldTitle = false; // WM_NAME without _NET_WM_NAME
    Rect geometry;
    // Tells createWindow() how to read the geometry's size: as the client area when false, or as
    // the outer frame, from which the decorations are still to be subtracted, when true.
    bool geometryIsFrame = false;
    std::string type = "normal";
    bool minimized = false;
    bool transient = false;
    bool withPid = true;
    bool takesDelete = true;
    // Four values in the order left, right, top, bottom; parseWindow() refuses any other count, so
    // createWindow() can pass exactly four to the server. When unset, the property is left off the
    // window altogether.
    std::optional<std::vector<uint32_t>> gtkExtents;
    std::optional<std::pair<int, int>> maxSize;
};

// Settings for the whole process plus its windows. After parseOptions() returns, there is at least
// one window and the instance has been filled in from the class if it was not given.
struct Options {
    std::string display;
    int startAfterMs = 0;
    std::string wmClass = "quorvant-test";
    std::string instance;
    bool withPid = true;
    std::string gtkAppId;
    std::vector<WindowSpec> windows;
};

// Ends the process with status 2, so the parsers can call it in mid-expression and carry on below
// as if the input were good. Nothing is connected to the display yet when they do.
[[noreturn]] void usage(const std::string& problem)
{
    std::fprintf(stderr, "quorvant-testclient: %s\n", problem.c_str());
    std::exit(2);
}

// Reads the size first and then two signed offsets, and refuses text that does not match
// completely. A minus sign gives a negative coordinate, not a distance from the right or bottom
// edge: "400x300-10+20" puts the window at x = -10, y = 20.
Rect parseGeometry(const std::string& text)
{
    Rect rect;
    char sx = '+';
    char sy = '+';
    int consumed = 0;
    // The %n conversion is not counted in the result, hence 6 for seven conversions. It stores how
    // many characters were read, which catches trailing text: "400x300+10+20x" converts all six
    // values but stops after 13 of its 14 characters.
    if (std::sscanf(text.c_str(), "%dx%d%c%d%c%d%n", &rect.width, &rect.height, &sx, &rect.x, &sy,
                    &rect.y, &consumed)
            != 6
        || consumed != static_cast<int>(text.size()) || (sx != '+' && sx != '-')
        || (sy != '+' && sy != '-') || rect.width <= 0 || rect.height <= 0)
        usage("bad geometry \"" + text + "\" (want WxH+X+Y)");
    if (sx == '-')
        rect.x = -rect.x;
    if (sy == '-')
        rect.y = -rect.y;
    return rect;
}

// Passes a known type through unchanged and exits on others, so that createWindow() can treat
// whatever is neither dialog nor utility as normal.
std::string checkedType(const std::string& type)
{
    if (type != "normal" && type != "dialog" && type != "utility")
        usage("bad window type \"" + type + "\"");
    return type;
}

// Keeps empty parts: "a;;b" gives "a", "" and "b", and an empty text gives one empty part. Callers
// decide what an empty part means.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        // For the last part, end is npos, and the resulting huge length is cut by substr() to what
        // remains of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Starts from the defaults and applies the items from left to right, so a repeated key takes its
// last value. A title may contain '=' but not ';', because the text is cut at semicolons first.
WindowSpec parseWindow(const std::string& text)
{
    WindowSpec spec;
    for (const std::string& item : split(text, ';')) {
        // Lets a trailing or doubled semicolon pass without an error.
        if (item.empty())
            continue;
        // Only the first '=' separates key and value. For a bare flag such as "minimized", find()
        // gives npos, so the key is the whole item and the value is empty.
        const auto equals = item.find('=');
        const std::string key = item.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : item.substr(equals + 1);
        if (key == "title") {
            spec.title = value;
        } else if (key == "notitle") {
            spec.hasTitle = false;
        } else if (key == "oldtitle") {
            spec.onlyOldTitle = true;
        } else if (key == "geometry") {
            spec.geometry = parseGeometry(value);
        } else if (key == "frame") {
            // Goes into the same field as "geometry"; the flag below is what makes createWindow()
            // ask for the frame extents and shrink the size.
            spec.geometry = parseGeometry(value);
            spec.geometryIsFrame = true;
        } else if (key == "type") {
            spec.type = checkedType(value);
        } else if (key == "minimized") {
            spec.minimized = true;
        } else if (key == "transient") {
            spec.transient = true;
        } else if (key == "nopid") {
            spec.withPid = false;
        } else if (key == "nodelete") {
            spec.takesDelete = false;
        } else if (key == "gtkextents") {
            std::vector<uint32_t> extents;
            for (const std::string& part : split(value, ','))
                extents.push_back(static_cast<uint32_t>(std::strtoul(part.c_str(), nullptr, 10)));
            if (extents.size() != 4)
                usage("gtkextents wants L,R,T,B");
            spec.gtkExtents = extents;
        } else if (key == "maxsize") {
            int width = 0;
            int height = 0;
            int consumed = 0;
            // The same whole-text test as in parseGeometry(): "800x600" gives two conversions and
            // 7 characters read, while "800x600+0" leaves two characters over and is refused.
            if (std::sscanf(value.c_str(), "%dx%d%n", &width, &height, &consumed) != 2
                || consumed != static_cast<int>(value.size()) || width <= 0 || height <= 0)
                usage("bad maxsize \"" + value + "\" (want WxH)");
            spec.maxSize = std::pair(width, height);
        } else {
            usage("unknown window key \"" + key + "\"");
        }
    }
    return spec;
}

// Collects --window specs in the order given, and keeps the single-window options in a separate
// spec until the end, when it is known which of the two styles was used.
Options parseOptions(int argc, char** argv)
{
    Options options;
    WindowSpec single;
    bool singleUsed = false;
    // Takes the index by reference and moves it onto the value, so the loop's own increment then
    // steps past both words. The next word is taken as it is, even if it begins with a dash.
    auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc)
            usage(std::string("missing value for ") + argv[i]);
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--display") {
            options.display = value(i);
        } else if (arg == "--start-after") {
            const std::string text = value(i);
            char* end = nullptr;
            const long ms = std::strtol(text.c_str(), &end, 10);
            // The empty text needs its own test, since strtol() would stop at its terminator and
            // yield 0. A number too large for long is clamped to the limit of the type and so
            // fails the upper bound.
            if (text.empty() || *end != '\0' || ms < 0 || ms > 60000)
                usage("bad --start-after \"" + text + "\" (want 0 to 60000 ms)");
            options.startAfterMs = static_cast<int>(ms);
        } else if (arg == "--class") {
            options.wmClass = value(i);
        } else if (arg == "--instance") {
            options.instance = value(i);
        } else if (arg == "--no-pid") {
            options.withPid = false;
        } else if (arg == "--gtk-app-id") {
            options.gtkAppId = value(i);
        } else if (arg == "--title") {
            single.title = value(i);
            singleUsed = true;
        } else if (arg == "--geometry") {
            single.geometry = parseGeometry(value(i));
            singleUsed = true;
        } else if (arg == "--type") {
            single.type = checkedType(value(i));
            singleUsed = true;
        } else if (arg == "--minimized") {
            single.minimized = true;
            singleUsed = true;
        } else if (arg == "--window") {
            options.windows.push_back(parseWindow(value(i)));
        } else {
            usage("unknown option \"" + arg + "\"");
        }
    }
    // With no --window the single spec is used even if no option touched it, so running without
    // arguments opens one default window. Options that apply to the process, such as --class or
    // --no-pid, do not count as single-window use and can be combined with --window.
    if (options.windows.empty())
        options.windows.push_back(single);
    else if (singleUsed)
        usage("use either --window or the single-window options");
    // Must wait until every argument is read, because --class may come after other options.
    // "--class Foo" alone gives the instance "foo".
    if (options.instance.empty()) {
        options.instance = options.wmClass;
        // The cast to unsigned char is required: tolower() is undefined for negative values other
        // than EOF, which plain char can hold for non-ASCII bytes.
        for (char& c : options.instance)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return options;
}

// Owns the X connection and all the windows on it. run() is meant to be called once: it creates
// the windows, waits for them to be managed, reports their ids and then serves close requests
// until none is left open.
class Client {
public:
    explicit Client(const Options& options)
        : m_options(options)
    {
        m_connection = xcb_connect(options.display.empty() ? nullptr : options.display.c_str(), &m_screenNumber);
        // xcb_connect() returns a connection object even when it fails, so the error state has to
        // be asked for instead of testing for null.
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "quorvant-testclient: cannot open the display\n");
            std::exit(1);
        }
        // The screen number came from the display name, as in ":0.1" for screen 1. The screen
        // record belongs to the connection's setup data and stays valid until the destructor
        // disconnects.
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screenNumber; ++i)
            xcb_screen_next(&it);
        m_screen = it.data;
        internAtoms();
    }

    ~Client() { xcb_disconnect(m_connection); }

    // Returns the exit status of the process. The order matters: ids are printed only after the
    // wait, so a reader of the line can start arranging the windows at once.
    int run()
    {
        // Asked once, before any window exists, because without a window manager each "frame"
        // window would sit out the full wait in frameExtents().
        const bool withManager = windowManagerRunning();
        for (const WindowSpec& spec : m_options.windows)
            createWindow(spec, withManager);
        xcb_flush(m_connection);
        waitUntilManaged();
        // The ids follow the order of the --window options, which lets the reader match them by
        // position.
        std::string line = "ready";
        for (const Window& window : m_windows) {
            char id[32];
            std::snprintf(id, sizeof id, " 0x%x", window.id);
            line += id;
        }
        std::printf("%s\n", line.c_str());
        // Standard output is fully buffered when it is a pipe, and the process now goes on to wait
        // for events; without the flush the reader would not see the line until exit.
        std::fflush(stdout);
        return eventLoop();
    }

private:
    // What has to be remembered about a window once it is created. managed goes from false to true
    // in noteManaged(), and open from true to false in handle(); neither goes back.
    struct Window {
        xcb_window_t id = XCB_WINDOW_NONE;
        bool minimized = false;
        bool managed = false;
        bool open = true;
        bool takesDelete = true;
    };

    // Indexes into m_atoms and into the name table in internAtoms(). The two lists must keep the
    // same order and length, with ATOM_COUNT last: an enumerator without a name would leave a null
    // pointer there for strlen().
    enum AtomIndex {
        WM_PROTOCOLS,
        WM_DELETE_WINDOW,
        WM_TAKE_FOCUS,
        WM_STATE,
        UTF8_STRING,
        NET_WM_NAME,
        NET_WM_PID,
        NET_WM_WINDOW_TYPE,
        NET_WM_WINDOW_TYPE_NORMAL,
        NET_WM_WINDOW_TYPE_DIALOG,
        NET_WM_WINDOW_TYPE_UTILITY,
        NET_SUPPORTING_WM_CHECK,
        NET_REQUEST_FRAME_EXTENTS,
        NET_FRAME_EXTENTS,
        GTK_APPLICATION_ID,
        GTK_FRAME_EXTENTS,
        ATOM_COUNT
    };

    void internAtoms()
    {
        static const char* const names[ATOM_COUNT] = {
            "WM_PROTOCOLS",
            "WM_DELETE_WINDOW",
            "WM_TAKE_FOCUS",
            "WM_STATE",
            "UTF8_STRING",
            "_NET_WM_NAME",
            "_NET_WM_PID",
            "_NET_WM_WINDOW_TYPE",
            "_NET_WM_WINDOW_TYPE_NORMAL",
            "_NET_WM_WINDOW_TYPE_DIALOG",
            "_NET_WM_WINDOW_TYPE_UTILITY",
            "_NET_SUPPORTING_WM_CHECK",
            "_NET_REQUEST_FRAME_EXTENTS",
            "_NET_FRAME_EXTENTS",
            "_GTK_APPLICATION_ID",
            "_GTK_FRAME_EXTENTS",
        };
        xcb_intern_atom_cookie_t cookies[ATOM_COUNT];
        // All requests are sent before any reply is read, so the whole table costs about one round
        // trip instead of one per atom. The 0 asks the server to create atoms that do not exist
        // yet.
        for (int i = 0; i < ATOM_COUNT; ++i)
            cookies[i] = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
        for (int i = 0; i < ATOM_COUNT; ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookies[i], nullptr);
            m_atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
    }

    // A manager that follows the EWMH convention keeps a window id in this property on the root
    // window. One 32-bit item makes 4 bytes; a missing property or one of another type gives a
    // length of 0.
    bool windowManagerRunning()
    {
        xcb_get_property_cookie_t cookie = xcb_get_property(m_connection, 0, m_screen->root,
                                                            m_atoms[NET_SUPPORTING_WM_CHECK],
                                                            XCB_ATOM_WINDOW, 0, 1);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        const bool running = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
        return running;
    }

    // count is in items of the given format, not in bytes: a process id in format 32 is 1, and a
    // text in format 8 is its number of characters. Format 32 data is packed uint32_t in xcb.
    void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                     uint32_t count, const void* data)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
    }

    // The length is taken from the string, so no terminating null is stored in the property.
    void setText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::string& text)
    {
        setProperty(window, property, type, 8, static_cast<uint32_t>(text.size()), text.data());
    }

    // Asks the window manager which decorations it will add, so that an outer frame can be
    // turned into the client area to request. Bounded: without an answer the frame is used
    // as the client area.
    std::vector<uint32_t> frameExtents(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = m_atoms[NET_REQUEST_FRAME_EXTENTS];
        // Sent to the root window with the substructure masks, which is how a client message
        // reaches the window manager. The flush is needed because the manager must also know of
        // the window, whose creation may still be in the buffer.
        xcb_send_event(m_connection, 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, window, m_atoms[NET_FRAME_EXTENTS], XCB_ATOM_CARDINAL, 0, 4),
                nullptr);
            // Four 32-bit values make 16 bytes: left, right, top, bottom. Until the manager has
            // answered, the length is 0 and the loop tries again after 10 ms.
            if (reply && xcb_get_property_value_length(reply) == 16) {
                const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
                // Copied before the reply is freed, since values points into the reply's own
                // memory.
                std::vector<uint32_t> extents(values, values + 4);
                std::free(reply);
                return extents;
            }
            std::free(reply);
            usleep(10000);
        }
        return {0, 0, 0, 0};
    }

    // Creates the window unmapped, gives it every property, settles its final size and maps it
    // last. Window managers read these properties when they receive the map request, so anything
    // set after it could be missed.
    void createWindow(const WindowSpec& spec, bool withManager)
    {
        Window window;
        window.id = xcb_generate_id(m_connection);
        window.minimized = spec.minimized;
        window.takesDelete = spec.takesDelete;
        const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
        // The values must follow the order of the bits in the mask, background first. Selecting
        // the events at creation ensures that the map and WM_STATE notifications noteManaged()
        // depends on are delivered from the start.
        const uint32_t values[] = {m_screen->white_pixel,
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
        Rect area = spec.geometry;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window.id, m_screen->root,
                          static_cast<int16_t>(area.x), static_cast<int16_t>(area.y),
                          static_cast<uint16_t>(area.width), static_cast<uint16_t>(area.height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, mask, values);

        // WM_CLASS is two null-terminated strings in one property, instance first. For instance
        // "foo" and class "Foo" that is 8 bytes, both terminators included.
        std::string wmClass = m_options.instance;
        wmClass.push_back('\0');
        wmClass += m_options.wmClass;
        wmClass.push_back('\0');
        setProperty(window.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(wmClass.size()),
                    wmClass.data());
        if (spec.hasTitle) {
            setText(window.id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, spec.title);
            if (!spec.onlyOldTitle)
                setText(window.id, m_atoms[NET_WM_NAME], m_atoms[UTF8_STRING], spec.title);
        }
        // The zeroed buffer and the length one short of its size keep the name terminated even if
        // it is cut.
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        setText(window.id, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
        if (m_options.withPid && spec.withPid) {
            const uint32_t pid = static_cast<uint32_t>(getpid());
            setProperty(window.id, m_atoms[NET_WM_PID], XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        if (!m_options.gtkAppId.empty())
            setText(window.id, m_atoms[GTK_APPLICATION_ID], m_atoms[UTF8_STRING], m_options.gtkAppId);
        if (spec.gtkExtents)
            setProperty(window.id, m_atoms[GTK_FRAME_EXTENTS], XCB_ATOM_CARDINAL, 32, 4, spec.gtkExtents->data());
        const xcb_atom_t protocols[] = {m_atoms[spec.takesDelete ? WM_DELETE_WINDOW : WM_TAKE_FOCUS]};
        setProperty(window.id, m_atoms[WM_PROTOCOLS], XCB_ATOM_ATOM, 32, 1, protocols);
        const xcb_atom_t type = spec.type == "dialog"  ? m_atoms[NET_WM_WINDOW_TYPE_DIALOG]
                              : spec.type == "utility" ? m_atoms[NET_WM_WINDOW_TYPE_UTILITY]
                                                       : m_atoms[NET_WM_WINDOW_TYPE_NORMAL];
        setProperty(window.id, m_atoms[NET_WM_WINDOW_TYPE], XCB_ATOM_ATOM, 32, 1, &type);
        // m_windows holds only the windows created before this one, so the flag has no effect on
        // the first window.
        if (spec.transient && !m_windows.empty())
            setProperty(window.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &m_windows.front().id);

        if (spec.geometryIsFrame && withManager) {
            // The frame's top-left corner is where the window manager puts the client's
            // requested position (north-west gravity); only the size needs the extents.
            const std::vector<uint32_t> extents = frameExtents(window.id);
            // With extents 2, 2, 24, 2 a frame of 400x300 becomes a client area of 396x274. The
            // lower bound of 1 is there because X refuses a window of zero width or height.
            area.width = std::max(1, area.width - static_cast<int>(extents[0] + extents[1]));
            area.height = std::max(1, area.height - static_cast<int>(extents[2] + extents[3]));
            const uint32_t size[] = {static_cast<uint32_t>(area.width), static_cast<uint32_t>(area.height)};
            xcb_configure_window(m_connection, window.id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        }

        // Built from area, not from the spec, so the hints agree with the size after any frame
        // correction. The 1 marks position and size as chosen by the user, which window managers
        // commonly honour over their own placement.
        xcb_size_hints_t sizeHints{};
        xcb_icccm_size_hints_set_position(&sizeHints, 1, area.x, area.y);
        xcb_icccm_size_hints_set_size(&sizeHints, 1, area.width, area.height);
        xcb_icccm_size_hints_set_win_gravity(&sizeHints, XCB_GRAVITY_NORTH_WEST);
        if (spec.maxSize)
            xcb_icccm_size_hints_set_max_size(&sizeHints, spec.maxSize->first, spec.maxSize->second);
        xcb_icccm_set_wm_normal_hints(m_connection, window.id, &sizeHints);

        xcb_icccm_wm_hints_t hints{};
        xcb_icccm_wm_hints_set_input(&hints, 1);
        // The initial state is what makes a window start minimized: the map request below is the
        // same in both cases, and the manager reads this hint to decide.
        if (spec.minimized)
            xcb_icccm_wm_hints_set_iconic(&hints);
        else
            xcb_icccm_wm_hints_set_normal(&hints);
        xcb_icccm_set_wm_hints(m_connection, window.id, &hints);

        xcb_map_window(m_connection, window.id);
        m_windows.push_back(window);
    }

    // Gives null for an id that is not one of ours. The pointer stays good only while m_windows
    // does not grow, which holds here because all windows are created before events are handled.
    Window* find(xcb_window_t id)
    {
        for (Window& window : m_windows) {
            if (window.id == id)
                return &window;
        }
        return nullptr;
    }

    bool allManaged() const
    {
        for (const Window& window : m_windows) {
            if (!window.managed)
                return false;
        }
        return true;
    }

    // A shown window is managed once it is mapped; one that starts minimized once the window
    // manager has given it its WM_STATE (with no window manager it is simply mapped).
    void noteManaged(const xcb_generic_event_t* event)
    {
        // The top bit is set on events that another client sent with SendEvent; masking it off
        // lets both kinds match.
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (Window* window = find(map->window))
                window->managed = true;
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            Window* window = find(property->window);
            // Deleting a property is also reported, so the state test accepts only a WM_STATE that
            // was written.
            if (window && window->minimized && property->atom == m_atoms[WM_STATE]
                && property->state == XCB_PROPERTY_NEW_VALUE)
                window->managed = true;
            break;
        }
        default:
            break;
        }
    }

    // One limit of 10 seconds covers all windows together. When it runs out the function simply
    // returns, and run() goes on to print the ids.
    void waitUntilManaged()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!allManaged() && std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                // A null event means either that nothing is queued or that the connection is
                // broken, and only this check tells them apart.
                if (xcb_connection_has_error(m_connection))
                    std::exit(1);
                // Sleeps until the server sends something, but at most 50 ms, so that the deadline
                // is looked at regularly.
                pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                poll(&fd, 1, 50);
                continue;
            }
            noteManaged(event);
            // Kept for eventLoop(), which owns and frees them from then on. A request to close
            // that arrives while other windows are still being mapped would otherwise be lost.
            m_early.push_back(event);
        }
    }

    // Takes ownership of the event and frees it. Returns true while at least one window is open,
    // so a window that does not take WM_DELETE_WINDOW keeps the process running.
    bool handle(xcb_generic_event_t* event)
    {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == m_atoms[WM_PROTOCOLS] && message->format == 32
                && message->data.data32[0] == m_atoms[WM_DELETE_WINDOW]) {
                // A window that does not take the protocol ignores it, as real clients do.
                if (Window* window = find(message->window); window && window->open && window->takesDelete) {
                    // The flag is what ends the program, not the server's destroy notification,
                    // and it also makes a second close request for the same window harmless.
                    window->open = false;
                    xcb_destroy_window(m_connection, window->id);
                    xcb_flush(m_connection);
                }
            }
        }
        std::free(event);
        for (const Window& window : m_windows) {
            if (window.open)
                return true;
        }
        return false;
    }

    // Replays the events set aside during the wait, in their order of arrival, before reading new
    // ones. Gives 0 once the last window is closed.
    int eventLoop()
    {
        for (xcb_generic_event_t* event : m_early) {
            if (!handle(event))
                return 0;
        }
        m_early.clear();
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            if (!handle(event))
                return 0;
        }
        return 1; // the display went away
    }

    // A reference, so the options must outlive the client; main() declares them first.
    const Options& m_options;
    xcb_connection_t* m_connection = nullptr;
    int m_screenNumber = 0;
    xcb_screen_t* m_screen = nullptr;
    xcb_atom_t m_atoms[ATOM_COUNT] = {};
    std::vector<Window> m_windows;
    std::vector<xcb_generic_event_t*> m_early;
};

} // namespace

int main(int argc, char** argv)
{
    // Parsed before the delay and the connection, so a bad command line fails at once and needs no
    // display.
    const Options options = parseOptions(argc, argv);
    if (options.startAfterMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(options.startAfterMs));
    Client client(options);
    return client.run();
}
