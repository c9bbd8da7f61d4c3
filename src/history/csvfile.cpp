/*
 * Asks for a path and writes text there as UTF-8; the question sits in a replaceable function, so
 * the writing needs no dialog.
 */
#include "csvfile.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

std::function<QString(QWidget *, const QString &, const QString &)> &AskCsvFilePath()
{
    static std::function<QString(QWidget *, const QString &, const QString &)> ask =
        [](QWidget *parent, const QString &title, const QString &suggested) {
            return QFileDialog::getSaveFileName(parent, title, suggested, QStringLiteral("Текст CSV (*.csv)"));
        };
    return ask;
}

bool SaveCsvFile(QWidget *window, const QString &path, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(path);
    // The short circuit keeps commit() from running after a failed open or an incomplete write, so
    // a file already at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        QMessageBox::warning(window, window->windowTitle(),
                             QStringLiteral("Файл «%1» не записан: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
