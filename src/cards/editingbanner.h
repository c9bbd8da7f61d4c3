#pragma once

#include <QLabel>
#include <QString>

#include <memory>

class TEditingMark;

// The line under a card's tool bar that names the other users who have the
// card's item open for change ("Сейчас изменяет: ..."); hidden while nobody
// does. While the card shows a stored item it holds the card's own mark, so
// that they are told of this user in turn; the mark goes with the banner.
// The names are read again at every heartbeat of the program's marks.
class TEditingBanner : public QLabel
{
    Q_OBJECT
public:
    explicit TEditingBanner(QWidget *parent);
    ~TEditingBanner() override;

    // The item the card shows now (id 0 or below: none, the mark is
    // released); a mark is taken anew only when the item changed.
    void Follow(const QString &connectionString, const QString &table, qint64 rowId);
    // Reads who else has the item open and shows it.
    void Refresh();

private:
    std::unique_ptr<TEditingMark> m_mark;
};
