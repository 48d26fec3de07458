// The smallest Qt 6 widget program: a hidden widget and the event loop. The
// tray's resident memory is measured against this one's.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget widget;
    widget.winId();
    return application.exec();
}
