// Watches the X screen for the application's window and prints what its middle shows from the
// moment it is mapped: one line per change, "MILLISECONDS RED GREEN BLUE" (wall-clock
// milliseconds since the epoch, colour 0-255), sampled as often as the server answers, until
// the time limit (first argument, milliseconds, default 8000) has passed since the window was
// first seen. The window is found by its title (second argument, default "Tessarel").
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

static double now_ms(void) {
    struct timeval tv;
    gettimeofday(&tv, NULL);
    return tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0;
}

// A viewable top-level (or child of one) whose name is title, searched depth-first.
static Window find_window(Display* display, Window parent, const char* title) {
    Window root, up, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; i++) {
        char* name = NULL;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && strcmp(name, title) == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        if (name) XFree(name);
        if (!found) found = find_window(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

static int ignore_errors(Display* display, XErrorEvent* event) {
    (void)display;
    (void)event;
    return 0;
}

int main(int argc, char** argv) {
    const double limit = argc > 1 ? atof(argv[1]) : 8000;
    const char* title = argc > 2 ? argv[2] : "Tessarel";
    Display* display = XOpenDisplay(NULL);
    if (!display) return 2;
    XSetErrorHandler(ignore_errors);
    const Window root = DefaultRootWindow(display);
    Window window = 0;
    const double started = now_ms();
    while (!window && now_ms() - started < 60000) window = find_window(display, root, title);
    if (!window) return 1;
    const double seen = now_ms();
    long last = -1;
    while (now_ms() - seen < limit) {
        XWindowAttributes attributes;
        int x = 0, y = 0;
        Window child;
        if (!XGetWindowAttributes(display, window, &attributes)) break;
        XTranslateCoordinates(display, window, root, attributes.width / 2, attributes.height / 2,
                              &x, &y, &child);
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) continue;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        XColor color = {.pixel = pixel};
        XQueryColor(display, DefaultColormap(display, DefaultScreen(display)), &color);
        const long rgb = ((color.red >> 8) << 16) | ((color.green >> 8) << 8) | (color.blue >> 8);
        if (rgb != last) {
            printf("%.1f %ld %ld %ld\n", now_ms(), rgb >> 16, (rgb >> 8) & 255, rgb & 255);
            fflush(stdout);
            last = rgb;
        }
    }
    XCloseDisplay(display);
    return 0;
}
