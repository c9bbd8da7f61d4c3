/*
 * Registers the resources once, on the first call, but decodes the JPEG on every call; a failed
 * read gives a null pixmap.
 */
#include "pictures.h"

#include <QImageReader>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initResources()
{
    Q_INIT_RESOURCE(tavrel_app);
}

QPixmap TavrelPicture()
{
    static const bool loaded = (initResources(), true);
    Q_UNUSED(loaded);
    QImageReader reader(QStringLiteral(":/tavrel/tavrel.jpg"), "jpg");
    return QPixmap::fromImage(reader.read());
}
