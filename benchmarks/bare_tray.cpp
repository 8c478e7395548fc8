// The least a Qt tray program can cost while it waits: one tray icon with a
// one-item menu and the event loop, nothing else. benchmarks/idle-cost runs it
// beside the watcher as the floor to compare against.

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QPixmap picture(64, 64);
    picture.fill(QColor(0x1A, 0x6B, 0xFF));

    QMenu menu;
    QObject::connect(menu.addAction(QStringLiteral("Beenden")), &QAction::triggered, &app, &QApplication::quit);

    QSystemTrayIcon tray{QIcon(picture)};
    tray.setContextMenu(&menu);
    tray.show();
    return QApplication::exec();
}
