// Draws Ostrel's embedded images and application icon.
//
// Usage: drawimages OUTPUT_DIR
//
// Writes checkbox.png, triangle-up.png, triangle-down.png, ostrel.png and
// ostrel.ico into OUTPUT_DIR. Everything is painted with QPainter on raster
// QImages (no fonts, no platform plugin), so every run gives the same bytes.
// See resources/README.md for the build-and-run command.

#include <QByteArray>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstdio>

namespace {

// 96 dpi, written to every PNG so that the pHYs chunk never depends on the
// machine's default resolution.
constexpr int kDotsPerMeter = 3780;

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return image;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    buffer.close();
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "drawimages: nothing to write to %s\n", qPrintable(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "drawimages: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A black check mark with a white outline, on a transparent ground.
QImage drawCheckbox()
{
    QImage image = blankImage(31, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath tick;
    tick.moveTo(5.5, 15.5);
    tick.lineTo(12.0, 22.5);
    tick.lineTo(25.5, 6.5);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.setPen(QPen(Qt::black, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return image;
}

// A solid black triangle pointing up, with antialiased edges.
QImage drawTriangleUp()
{
    QImage image = blankImage(72, 56);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPolygonF triangle;
    triangle << QPointF(36.0, 1.0) << QPointF(71.0, 55.0) << QPointF(1.0, 55.0);
    p.drawPolygon(triangle);
    return image;
}

// The application icon: an archery target in the FFTA colours (from the
// outside in: white, black, blue, red, gold, two scoring rings each) with an
// arrow stuck near the centre.
QImage drawIcon()
{
    QImage image = blankImage(128, 128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QPointF centre(64.0, 64.0);
    const qreal outer = 61.0;
    const qreal ring = outer / 10.0;

    // Soft shadow under the face.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(centre + QPointF(0.0, 1.5), outer + 1.0, outer + 1.0);

    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor black(0x1E, 0x1E, 0x1E);
    const QColor blue(0x00, 0xA3, 0xDA);
    const QColor red(0xE8, 0x2A, 0x36);
    const QColor gold(0xFF, 0xD8, 0x1F);
    const QColor zones[5] = {white, black, blue, red, gold};

    // Scoring zones, from the outside in.
    for (int zone = 0; zone < 5; ++zone) {
        const qreal radius = outer - 2 * zone * ring;
        p.setPen(Qt::NoPen);
        p.setBrush(zones[zone]);
        p.drawEllipse(centre, radius, radius);
    }

    // Lines between the two rings of each zone, and between zones.
    p.setBrush(Qt::NoBrush);
    for (int line = 1; line < 10; ++line) {
        const qreal radius = outer - line * ring;
        // Line 3 splits the black zone in two: draw it light there.
        const QColor colour = line == 3 ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x1E, 0x1E, 0x1E, 150);
        p.setPen(QPen(colour, 0.6));
        p.drawEllipse(centre, radius, radius);
    }
    // Outer rim so that the white zone stands out on a light background.
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.2));
    p.drawEllipse(centre, outer - 0.3, outer - 0.3);

    // Centre cross (the inner ten).
    p.setPen(QPen(QColor(0x1E, 0x1E, 0x1E, 170), 0.8));
    p.drawLine(centre + QPointF(-1.6, 0.0), centre + QPointF(1.6, 0.0));
    p.drawLine(centre + QPointF(0.0, -1.6), centre + QPointF(0.0, 1.6));

    // The arrow, drawn in its own frame: origin at the point of impact,
    // x axis running back along the shaft towards the nock.
    const QPointF impact(59.0, 69.0);
    const qreal length = 78.0;
    p.save();
    p.translate(impact);
    p.rotate(-41.0);

    // Hole and shadow around the point of impact.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(QPointF(0.0, 0.0), 3.6, 3.6);

    // Shaft: dark outline, light carbon-grey body, highlight.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 5.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(0.0, 0.0), QPointF(length, 0.0));
    p.setPen(QPen(QColor(0x6A, 0x6F, 0x78), 2.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(0.8, 0.0), QPointF(length - 0.8, 0.0));
    p.setPen(QPen(QColor(0xB8, 0xBE, 0xC8), 0.9, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(1.0, -0.6), QPointF(length - 1.0, -0.6));

    // Fletching: two vanes seen from the side, the third hidden behind.
    const QColor vane(0xFF, 0x6D, 0x00);
    const QColor vaneEdge(0x8A, 0x32, 0x00);
    for (const qreal side : {-1.0, 1.0}) {
        QPolygonF shape;
        shape << QPointF(length - 26.0, side * 2.0) << QPointF(length - 12.0, side * 10.5)
              << QPointF(length - 3.0, side * 10.5) << QPointF(length - 3.0, side * 2.0);
        p.setPen(QPen(vaneEdge, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        p.setBrush(vane);
        p.drawPolygon(shape);
    }
    // Cock feather stripe (the shaft runs over the vane roots).
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 5.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(length - 27.0, 0.0), QPointF(length, 0.0));
    p.setPen(QPen(QColor(0xF2, 0xF2, 0xF2), 2.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(length - 26.2, 0.0), QPointF(length - 0.8, 0.0));

    // Nock.
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.0));
    p.setBrush(QColor(0xFF, 0xD8, 0x1F));
    p.drawRoundedRect(QRectF(length, -3.0, 5.0, 6.0), 1.5, 1.5);
    p.restore();

    return image;
}

// A Windows icon file holding one 32-bit image stored as PNG.
QByteArray icoBytes(const QByteArray &png, int width, int height)
{
    if (png.isEmpty())
        return QByteArray();
    QByteArray ico(6 + 16, '\0');
    uchar *d = reinterpret_cast<uchar *>(ico.data());
    // ICONDIR
    qToLittleEndian<quint16>(0, d + 0); // reserved
    qToLittleEndian<quint16>(1, d + 2); // type: icon
    qToLittleEndian<quint16>(1, d + 4); // image count
    // ICONDIRENTRY
    d[6] = static_cast<uchar>(width >= 256 ? 0 : width);
    d[7] = static_cast<uchar>(height >= 256 ? 0 : height);
    d[8] = 0; // palette size
    d[9] = 0; // reserved
    qToLittleEndian<quint16>(1, d + 10);  // colour planes
    qToLittleEndian<quint16>(32, d + 12); // bits per pixel
    qToLittleEndian<quint32>(static_cast<quint32>(png.size()), d + 14);
    qToLittleEndian<quint32>(6 + 16, d + 18); // offset of the image data
    ico.append(png);
    return ico;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists()) {
        std::fprintf(stderr, "drawimages: no such folder: %s\n", argv[1]);
        return 1;
    }

    const QImage up = drawTriangleUp();
    const QImage down = up.mirrored(false, true);
    const QImage icon = drawIcon();
    const QByteArray iconPng = pngBytes(icon);

    bool ok = true;
    ok = writeFile(out.filePath(QStringLiteral("checkbox.png")), pngBytes(drawCheckbox())) && ok;
    ok = writeFile(out.filePath(QStringLiteral("triangle-up.png")), pngBytes(up)) && ok;
    ok = writeFile(out.filePath(QStringLiteral("triangle-down.png")), pngBytes(down)) && ok;
    ok = writeFile(out.filePath(QStringLiteral("ostrel.png")), iconPng) && ok;
    ok = writeFile(out.filePath(QStringLiteral("ostrel.ico")),
                   icoBytes(iconPng, icon.width(), icon.height())) && ok;
    return ok ? 0 : 1;
}
