/* Prints the text of the X clipboard (the CLIPBOARD selection as UTF-8) of
 * the display in DISPLAY, as a person would paste it. Exit status 1 when
 * nobody owns the clipboard or the owner does not answer within two seconds. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <sys/select.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fputs("cannot open the display\n", stderr);
        return 1;
    }
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "JOURNEY_CLIPBOARD", False);
    if (XGetSelectionOwner(display, clipboard) == None) {
        fputs("nobody owns the clipboard\n", stderr);
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
    XFlush(display);

    const int fd = ConnectionNumber(display);
    for (int waited = 0; waited < 20;) {
        if (XPending(display) == 0) {
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            struct timeval tick = {0, 100000};
            if (select(fd + 1, &fds, NULL, NULL, &tick) == 0)
                ++waited;
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionNotify)
            continue;
        if (event.xselection.property == None) {
            fputs("the clipboard holds no text\n", stderr);
            return 1;
        }
        Atom type;
        int format;
        unsigned long count, left;
        unsigned char* data = NULL;
        XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count,
                           &left, &data);
        if (data != NULL) {
            fwrite(data, 1, count, stdout);
            XFree(data);
        }
        XCloseDisplay(display);
        return 0;
    }
    fputs("the clipboard's owner did not answer\n", stderr);
    return 1;
}
