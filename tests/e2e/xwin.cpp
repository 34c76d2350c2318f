// A small X client that the end-to-end test uses to see and drive StarLoom's
// window as a user and a window manager would: find the window, read its
// size, click and type through XTEST, and ask it to close with the
// WM_DELETE_WINDOW message that a window manager's close button sends.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

static Display *dpy;

static void pause_ms(long ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

static long now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// The window's title as UTF-8: _NET_WM_NAME where the client sets it, else
// WM_NAME. The caller frees the result.
static char *window_title(Window w)
{
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &rest,
                           &data) == Success && data && type == utf8) {
        return (char *)data;
    }
    if (data)
        XFree(data);
    char *name = nullptr;
    if (XFetchName(dpy, w, &name) && name)
        return name;
    return nullptr;
}

static long window_pid(Window w)
{
    Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &rest,
                           &data) == Success && data && count == 1 && format == 32) {
        pid = *(long *)data;
    }
    if (data)
        XFree(data);
    return pid;
}

// A mapped top-level window with this exact title, and of this process when
// pid is not 0. Without a window manager every top-level window is a child
// of the root window. A window other than except: a box that bears the
// title of the window it belongs to.
static Window find_window(const char *title, long pid, Window except = None)
{
    Window root, parent, *children = nullptr, found = None;
    unsigned int n = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
        return None;
    for (unsigned int i = 0; i < n && found == None; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        char *name = window_title(children[i]);
        if (name && strcmp(name, title) == 0 && (pid == 0 || window_pid(children[i]) == pid)
            && children[i] != except)
            found = children[i];
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return found;
}

static void close_window(Window w)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &event);
    XSync(dpy, False);
}

static void click(Window w, int x, int y, unsigned int button = 1)
{
    int rootX, rootY;
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rootX, rootY, CurrentTime);
    XSync(dpy, False);
    pause_ms(30);
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy, button, False, CurrentTime);
    XSync(dpy, False);
}

static void press(KeyCode code, int shifted)
{
    KeyCode shift = XKeysymToKeycode(dpy, XStringToKeysym("Shift_L"));
    if (shifted)
        XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
    XSync(dpy, False);
    pause_ms(10);
}

// Presses one key with the modifiers before it held down, as in "Shift+F10"
// or "Alt+s"; a lone key name is pressed alone.
static int press_keys(const char *combination)
{
    enum { MaxModifiers = 4 };
    KeyCode held[MaxModifiers];
    int heldCount = 0;
    char copy[128];
    snprintf(copy, sizeof copy, "%s", combination);
    char *name = copy;
    for (char *plus = strchr(name, '+'); plus && plus[1]; plus = strchr(name, '+')) {
        *plus = '\0';
        const char *modifier = strcmp(name, "Shift") == 0 ? "Shift_L"
            : strcmp(name, "Ctrl") == 0 || strcmp(name, "Control") == 0 ? "Control_L"
            : strcmp(name, "Alt") == 0 ? "Alt_L" : nullptr;
        KeyCode code = modifier ? XKeysymToKeycode(dpy, XStringToKeysym(modifier)) : 0;
        if (!code || heldCount == MaxModifiers) {
            fprintf(stderr, "xwin: no modifier key %s\n", name);
            return 1;
        }
        held[heldCount++] = code;
        name = plus + 1;
    }
    KeySym sym = XStringToKeysym(name);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    if (!code) {
        fprintf(stderr, "xwin: no key for %s\n", name);
        return 1;
    }
    for (int i = 0; i < heldCount; ++i)
        XTestFakeKeyEvent(dpy, held[i], True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    for (int i = heldCount - 1; i >= 0; --i)
        XTestFakeKeyEvent(dpy, held[i], False, CurrentTime);
    XSync(dpy, False);
    pause_ms(10);
    return 0;
}

// Decodes one UTF-8 character and returns the number of bytes it took.
static int next_code_point(const unsigned char *s, unsigned long *cp)
{
    if (s[0] < 0x80) {
        *cp = s[0];
        return 1;
    }
    int length = s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : 2;
    *cp = s[0] & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return -1;
        *cp = (*cp << 6) | (s[i] & 0x3F);
    }
    return length;
}

// Types text as key presses. A character that no key of the keyboard makes,
// such as a Hangul syllable, is given a spare key code for the duration,
// as an input method would hand over a composed syllable.
static int type_text(const char *text)
{
    int minCode, maxCode, perCode;
    XDisplayKeycodes(dpy, &minCode, &maxCode);
    KeySym *map = XGetKeyboardMapping(dpy, (KeyCode)minCode, maxCode - minCode + 1, &perCode);
    int nextSpare = maxCode;
    KeyCode borrowed[64];
    int borrowedCount = 0;

    enum { MaxKeys = 256 };
    KeyCode codes[MaxKeys];
    int shifted[MaxKeys];
    int count = 0;
    const unsigned char *s = (const unsigned char *)text;
    while (*s && count < MaxKeys) {
        unsigned long cp;
        int length = next_code_point(s, &cp);
        if (length < 0) {
            fprintf(stderr, "xwin: text is not UTF-8\n");
            return 1;
        }
        s += length;
        KeySym sym = (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF) ? cp : 0x1000000 | cp;
        KeyCode code = XKeysymToKeycode(dpy, sym);
        if (code) {
            codes[count] = code;
            shifted[count++] = XkbKeycodeToKeysym(dpy, code, 0, 0) != sym;
            continue;
        }
        while (nextSpare >= minCode) {
            int empty = 1;
            for (int k = 0; k < perCode; ++k)
                empty = empty && map[(nextSpare - minCode) * perCode + k] == NoSymbol;
            if (empty)
                break;
            --nextSpare;
        }
        if (nextSpare < minCode || borrowedCount == 64) {
            fprintf(stderr, "xwin: no spare key code left\n");
            return 1;
        }
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(dpy, nextSpare, 2, both, 1);
        map[(nextSpare - minCode) * perCode] = sym;
        borrowed[borrowedCount++] = (KeyCode)nextSpare;
        codes[count] = (KeyCode)nextSpare;
        shifted[count++] = 0;
    }
    XFree(map);
    if (borrowedCount) {
        // The client reads the new keyboard map when the server tells it
        // of the change; give it that moment before the first press.
        XSync(dpy, False);
        pause_ms(300);
    }
    for (int i = 0; i < count; ++i)
        press(codes[i], shifted[i]);
    if (borrowedCount) {
        pause_ms(300);
        KeySym none[2] = {NoSymbol, NoSymbol};
        for (int i = 0; i < borrowedCount; ++i)
            XChangeKeyboardMapping(dpy, borrowed[i], 2, none, 1);
        XSync(dpy, False);
    }
    return 0;
}

// Index of a top-level window in the stacking order, bottom first; -1 when it
// is not a child of the root window.
static int stacking_index(Window w)
{
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    int index = -1;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
        return -1;
    for (unsigned int i = 0; i < n; ++i) {
        if (children[i] == w)
            index = (int)i;
    }
    if (children)
        XFree(children);
    return index;
}

// Maps a window over the whole screen and keeps it until killed, so that a
// test can see whether another window comes up above it.
static int cover(void)
{
    Screen *screen = DefaultScreenOfDisplay(dpy);
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, (unsigned)WidthOfScreen(screen),
                                   (unsigned)HeightOfScreen(screen), 0, 0, 0);
    XStoreName(dpy, w, "xwin cover");
    XMapRaised(dpy, w);
    XSync(dpy, False);
    printf("0x%lx\n", (unsigned long)w);
    fflush(stdout);
    for (;;)
        pause_ms(1000);
}

// The height of the ink in a rectangle of the window: the rows holding a
// pixel that differs from the rectangle's top left one, from the first such
// row to the last; 0 when there is none.
static int ink_height(Window w, int x, int y, int width, int height)
{
    XImage *image = XGetImage(dpy, w, x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    const unsigned long background = XGetPixel(image, 0, 0);
    int first = -1, last = -1;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (XGetPixel(image, column, row) != background) {
                if (first < 0)
                    first = row;
                last = row;
                break;
            }
        }
    }
    XDestroyImage(image);
    return first < 0 ? 0 : last - first + 1;
}

// Waits until the window's client has handled everything sent to it
// before, as a window manager asks whether a window still answers: a
// _NET_WM_PING, which the client answers on the root window as it reads it,
// after the input sent before it. The answer to a second ping, sent once the
// first is answered, comes on a later pass of the client's event loop, after
// that input has reached its widgets.
static int settle(Window w, long timeout)
{
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), StructureNotifyMask | SubstructureNotifyMask);
    const long deadline = now_ms() + timeout;
    for (long round = 1; round <= 2; ++round) {
        XEvent event;
        memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)ping;
        event.xclient.data.l[1] = round;
        event.xclient.data.l[2] = (long)w;
        XSendEvent(dpy, w, False, NoEventMask, &event);
        XFlush(dpy);
        for (bool answered = false; !answered;) {
            while (!answered && XPending(dpy)) {
                XEvent reply;
                XNextEvent(dpy, &reply);
                answered = reply.type == ClientMessage && reply.xclient.message_type == protocols
                    && (Atom)reply.xclient.data.l[0] == ping && reply.xclient.data.l[1] == round
                    && (Window)reply.xclient.data.l[2] == w;
            }
            if (!answered && now_ms() > deadline) {
                fprintf(stderr, "xwin: window 0x%lx did not answer within %ld ms\n", (unsigned long)w, timeout);
                return 1;
            }
            if (!answered)
                pause_ms(2);
        }
    }
    return 0;
}

static int usage(void)
{
    fprintf(stderr,
            "usage: xwin wait TITLE [PID] [TIMEOUT_MS] [EXCEPT]\n"
            "                                           print the id of the mapped window, not EXCEPT\n"
            "       xwin size WINDOW                    print the client size as WxH\n"
            "       xwin place WINDOW                   print the client's top left on the screen as X Y\n"
            "       xwin title WINDOW                   print the title\n"
            "       xwin close WINDOW                   send WM_DELETE_WINDOW\n"
            "       xwin focus WINDOW                   give the window the keyboard focus\n"
            "       xwin settle WINDOW [TIMEOUT_MS]     wait until the window's client has handled\n"
            "                                           everything sent before (_NET_WM_PING)\n"
            "       xwin click WINDOW X Y               click button 1 at a client point\n"
            "       xwin rightclick WINDOW X Y          click button 3 at a client point\n"
            "       xwin type TEXT                      type UTF-8 text\n"
            "       xwin key [MOD+]KEYSYM               press and release one key (Return, Escape,\n"
            "                                           Shift+F10, Alt+s; MOD is Shift, Ctrl or Alt)\n"
            "       xwin cover                          map a window over the screen until killed\n"
            "       xwin above WINDOW OTHER             succeed when WINDOW is stacked above OTHER\n"
            "       xwin ink WINDOW X Y W H             print the height of the ink in a client rectangle\n");
    return 2;
}

// Windows come and go while xwin looks at them (Wine maps and destroys
// helper windows of its own at any time): a request about a window that is
// gone by then fails with BadWindow or BadDrawable. Xlib's default handler
// would end xwin there; the request's own result already says it failed.
static int ignore_vanished_windows(Display *display, XErrorEvent *error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable
        || error->error_code == BadMatch)
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "xwin: X error %s (request %d)\n", text, error->request_code);
    exit(2);
}

int main(int argc, char **argv)
{
    if (argc < 2 || (argc < 3 && strcmp(argv[1], "cover") != 0))
        return usage();
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "xwin: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(ignore_vanished_windows);
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
        fprintf(stderr, "xwin: the X server has no XTEST extension\n");
        return 2;
    }
    const char *command = argv[1];
    if (strcmp(command, "wait") == 0) {
        long pid = argc > 3 ? atol(argv[3]) : 0;
        long timeout = argc > 4 ? atol(argv[4]) : 10000;
        Window except = argc > 5 ? (Window)strtoul(argv[5], nullptr, 0) : None;
        long deadline = now_ms() + timeout;
        for (;;) {
            Window w = find_window(argv[2], pid, except);
            if (w != None) {
                printf("0x%lx\n", (unsigned long)w);
                return 0;
            }
            if (now_ms() > deadline) {
                fprintf(stderr, "xwin: no window titled \"%s\" after %ld ms\n", argv[2], timeout);
                return 1;
            }
            pause_ms(50);
        }
    }
    if (strcmp(command, "cover") == 0)
        return cover();
    if (strcmp(command, "type") == 0)
        return type_text(argv[2]);
    if (strcmp(command, "key") == 0)
        return press_keys(argv[2]);

    Window w = (Window)strtoul(argv[2], nullptr, 0);
    XWindowAttributes attributes;
    if (w == None || !XGetWindowAttributes(dpy, w, &attributes)) {
        fprintf(stderr, "xwin: no window %s\n", argv[2]);
        return 1;
    }
    if (strcmp(command, "size") == 0) {
        printf("%dx%d\n", attributes.width, attributes.height);
    } else if (strcmp(command, "place") == 0) {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
        printf("%d %d\n", x, y);
    } else if (strcmp(command, "title") == 0) {
        char *name = window_title(w);
        printf("%s\n", name ? name : "");
        if (name)
            XFree(name);
    } else if (strcmp(command, "close") == 0) {
        close_window(w);
    } else if (strcmp(command, "focus") == 0) {
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        XSync(dpy, False);
    } else if (strcmp(command, "above") == 0 && argc == 4) {
        Window other = (Window)strtoul(argv[3], nullptr, 0);
        int upper = stacking_index(w), lower = stacking_index(other);
        if (upper < 0 || lower < 0 || upper < lower) {
            fprintf(stderr, "xwin: %s is not above %s\n", argv[2], argv[3]);
            return 1;
        }
    } else if (strcmp(command, "settle") == 0) {
        if (settle(w, argc > 3 ? atol(argv[3]) : 10000) != 0)
            return 1;
    } else if (strcmp(command, "click") == 0 && argc == 5) {
        click(w, atoi(argv[3]), atoi(argv[4]));
    } else if (strcmp(command, "ink") == 0 && argc == 7) {
        const int height = ink_height(w, atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
        if (height < 0) {
            fprintf(stderr, "xwin: cannot read the pixels of %s\n", argv[2]);
            return 1;
        }
        printf("%d\n", height);
    } else if (strcmp(command, "rightclick") == 0 && argc == 5) {
        click(w, atoi(argv[3]), atoi(argv[4]), 3);
    } else {
        return usage();
    }
    XCloseDisplay(dpy);
    return 0;
}
