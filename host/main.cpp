#include "app_delegate.h"
#include "main_window.h"

int main(int argc, char **argv)
{
    AppDelegate app(argc, argv);
    MainWindow window;
    window.awakeFromNib();
    app.exec();
    return 0;
}
