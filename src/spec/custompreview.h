#pragma once

#include "prnconverter.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;

// A white drawing surface with a font, a list of text lines and a
// millimetre converter; the base of the specification sheet control. When
// OnFillEvent is set it alone paints the control.
class TCustomPreView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)
    Q_PROPERTY(double Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(bool DrawDefault READ DrawDefault WRITE SetDrawDefault)
public:
    explicit TCustomPreView(QWidget *parent = nullptr);

    const QStringList &Strings() const { return m_strings; }
    void SetStrings(const QStringList &lines);
    // Line spacing factor.
    double Interval() const { return m_interval; }
    void SetInterval(double value);
    bool DrawDefault() const { return m_drawDefault; }
    void SetDrawDefault(bool value);

    using TFillEvent = std::function<void(TCustomPreView *sender, QPainter &canvas, const QRect &rect)>;
    TFillEvent OnFillEvent;

    // Height over width.
    static constexpr double kAspectRatio = 297.0 / 210.0;
    static constexpr int kMargin = 10;

    TPrnConverter &Converter() { return m_converter; }

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // The base painting: white, then the lines of Strings.
    void paintBase(QPainter &painter);

private:
    QStringList m_strings;
    double m_interval = 1.0;
    bool m_drawDefault = true;
    TPrnConverter m_converter;
};
