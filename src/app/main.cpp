#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Kelvadorn"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvadorn 4.0"));
    window.show();
    return app.exec();
}
