// tarnwell-bare-qt: a bare frameless, always-on-top, round 88 x 88 Qt Widgets window that
// paints a plain disc and does nothing else: the toolkit's floor for memory, start-up and idle
// cost, measured by bench/compare beside the clock. It prints nothing; its first paint is seen
// from outside, as the clock's is, in screenshots of its window.
//   tarnwell-bare-qt [X Y]     the window's top-left corner in screen pixels (default 50 50)
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace {

class Disc final : public QWidget {
public:
    Disc() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
        setFixedSize(88, 88);
        // The same ellipse as the clock's window region: only the disc is shown and takes input.
        setMask(QRegion(1, 1, 87, 87, QRegion::Ellipse));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(240, 240, 240));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 60, 90));
        painter.drawEllipse(QRect(4, 4, 80, 80));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    int x = 50, y = 50;
    if (args.size() >= 3) {
        x = args.at(1).toInt();
        y = args.at(2).toInt();
    }
    Disc disc;
    disc.move(x, y);
    disc.show();
    return QApplication::exec();
}
