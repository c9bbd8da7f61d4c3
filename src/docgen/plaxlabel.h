#pragma once

#include "plaxcomponent.h"

#include <QStringList>

// A framed block of wrapped text on the page grid.
class TPlaxLabel : public TPlaxComponent, public TBoxFormat
{
    Q_OBJECT
    Q_PROPERTY(QString Str READ str WRITE setStr)
    Q_PROPERTY(TFontSpec Font READ font WRITE setFont)
    Q_PROPERTY(bool AutoHeight READ autoHeight WRITE setAutoHeight)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    explicit TPlaxLabel(TWorkPlace *workPlace);
    ~TPlaxLabel() override;

    QString str() const { return m_str; }
    // Passes the text through substitution (message GM_SUBSTITUTE to the
    // owner window), stores it and lays the label out.
    void setStr(const QString &text);
    TFontSpec font() const { return Font; }
    void setFont(const TFontSpec &font);
    bool autoHeight() const { return m_autoHeight; }
    void setAutoHeight(bool on);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

    // Call after changing the format fields directly.
    void invalidateLines() { m_linesDirty = true; }
    QStringList lines() const { return m_lines; }

    void layout() override;
    void paint(const TDrawSurface &surface) override;

private:
    void relayout();

    QString m_str = QStringLiteral("Text");
    bool m_autoHeight = false;
    QString m_caption;
    QStringList m_lines;
    bool m_linesDirty = true;
    int m_wrappedWidth = -1;
};
