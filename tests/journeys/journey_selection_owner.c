/* Prints the window that owns the X selection named by the argument (WM_S0: the
 * window manager of the first screen) on the display in DISPLAY, in hex. Exit
 * status 1 when nobody owns it or the display cannot be opened. */
#include <X11/Xlib.h>

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: journey_selection_owner SELECTION\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fputs("cannot open the display\n", stderr);
        return 1;
    }
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, argv[1], False));
    XCloseDisplay(display);
    if (owner == None)
        return 1;
    printf("0x%lx\n", (unsigned long)owner);
    return 0;
}
