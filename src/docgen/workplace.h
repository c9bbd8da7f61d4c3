#pragma once

#include "docdata.h"
#include "drawsurface.h"
#include "plaxcomponent.h"
#include "printerinfo.h"
#include "textwrap.h"

#include <QFontMetrics>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <map>

class QPainter;
class TDrawSurface;
class TPlaxComponent;
class TPlaxLabel;
class TPlaxTable;

// The sheet everything is laid out on: paper from the printer, margins in
// millimetres, a grid whose step is NetConst millimetres, a header band and
// a footer band, and the labels and tables standing on the grid. All
// geometry is in printer pixels (one inch counted as 26 mm); the screen
// shows it reduced by RoundKoef.
//
// In page mode (a printed page) the rows follow from the paper height; in
// sheet mode (the editor) the sheet has a stored number of rows and grows
// with its content.
//
// Text is measured with the printer's fonts, so a QGuiApplication must
// exist (the offscreen platform is enough).
class TWorkPlace : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int BorderLeft READ borderLeft WRITE setBorderLeft)
    Q_PROPERTY(int BorderRight READ borderRight WRITE setBorderRight)
    Q_PROPERTY(int BorderTop READ borderTop WRITE setBorderTop)
    Q_PROPERTY(int BorderBottom READ borderBottom WRITE setBorderBottom)
    Q_PROPERTY(int NetConst READ netConst WRITE setNetConst)
    Q_PROPERTY(int Scale READ scale WRITE setScale)
    Q_PROPERTY(bool OutScaleNet READ outScaleNet WRITE setOutScaleNet)
    Q_PROPERTY(TFontSpec Font READ font WRITE setFont)
    Q_PROPERTY(QString HeaderStr READ headerStr WRITE setHeaderStr)
    Q_PROPERTY(QString FooterStr READ footerStr WRITE setFooterStr)
    Q_PROPERTY(int HeaderAlignment READ headerAlignment WRITE setHeaderAlignment)
    Q_PROPERTY(int FooterAlignment READ footerAlignment WRITE setFooterAlignment)
    Q_PROPERTY(int NetHeight READ netHeight WRITE setNetHeight)
    Q_PROPERTY(int RoundKoef READ roundKoef WRITE setRoundKoef)

public:
    explicit TWorkPlace(QObject *parent = nullptr);
    ~TWorkPlace() override;

    // --- published properties; setting one lays out and repaints ---
    int borderLeft() const { return m_borderLeft; }
    void setBorderLeft(int mm);
    int borderRight() const { return m_borderRight; }
    void setBorderRight(int mm);
    int borderTop() const { return m_borderTop; }
    void setBorderTop(int mm);
    int borderBottom() const { return m_borderBottom; }
    void setBorderBottom(int mm);
    int netConst() const { return m_netConst; }
    void setNetConst(int mm);
    int scale() const { return m_scale; }
    // 1 to 400 percent; other values leave the scale, the layout is redone.
    void setScale(int percent);
    bool outScaleNet() const { return m_outScaleNet; }
    void setOutScaleNet(bool on);
    TFontSpec font() const { return m_font; }
    void setFont(const TFontSpec &font);
    QString headerStr() const { return m_headerStr; }
    // Header and footer texts pass through substitution (GM_SUBSTHEADER,
    // GM_SUBSTFOOTER to the owner window) before they are stored.
    void setHeaderStr(const QString &text);
    QString footerStr() const { return m_footerStr; }
    void setFooterStr(const QString &text);
    int headerAlignment() const { return m_headerAlignment; }
    void setHeaderAlignment(int a);
    int footerAlignment() const { return m_footerAlignment; }
    void setFooterAlignment(int a);
    // Reads the body rows; writes the total rows of the sheet.
    int netHeight() const { return m_totalRows - FooterRows - HeaderRows - 2; }
    void setNetHeight(int totalRows);
    int roundKoef() const { return m_roundKoef; }
    void setRoundKoef(int k);

    // --- further fields ---
    int PaperSize = -1;   // printer codes as read from the file
    int Orientation = -1;
    int HeaderRows = 0;
    int FooterRows = 0;
    TFrameFormat HeaderFrame;
    TFrameFormat FooterFrame;
    int HeaderFromPage = 1;
    int FooterFromPage = 1;

    // Margins, paper codes, and header and footer as files store them.
    TPageSettings pageSettings() const;
    void setMargins(const TPageSettings &settings);
    THeaderFooterData headerFooter() const;
    // Texts pass through substitution unless substitute is false.
    void setHeaderFooter(const THeaderFooterData &hf, bool substitute = true);

    bool pageMode() const { return m_pageMode; }
    void setPageMode(bool on);
    int totalRows() const { return m_totalRows; }

    const TPrinterInfo &printer() const { return m_printer; }
    void setPrinter(const TPrinterInfo &printer);
    // Keeps the codes and applies them to the printer; a warning for the
    // user when the paper code is unknown (A4 is used then).
    QString applyPaperCodes(int paperSize, int orientation);

    // Screen resolution used for RoundKoef (96 until the window says).
    void setScreenDpi(double dpi);

    // Receives the messages of the sheet and its components.
    QObject *ownerWindow() const { return m_owner; }
    void setOwnerWindow(QObject *owner) { m_owner = owner; }

    // --- geometry, valid after layout() ---
    void layout();
    double stepX() const { return m_eX; }
    double stepY() const { return m_eY; }
    int bodyLeft() const { return m_bodyLeft; }   // L
    int bodyRight() const { return m_bodyRight; } // R
    int columns() const { return m_columns; }
    int topMargin() const { return m_topMargin; }
    int bodyTop() const;
    int bodyBottom() const;
    int pageWidth() const { return m_pageWidth; }   // W
    int pageHeight() const { return m_pageHeight; } // H (sheet mode: the sheet)
    QSize screenSize() const;
    QPoint screenToPage(QPoint screen) const;
    QRect pageToScreen(const QRect &page) const;

    // Grid values to pixels; values that do not fit the page are clamped
    // and written back.
    int leftPx(int &gridLeft) const;
    int topPx(int &gridTop) const;
    int widthPx(int &gridWidth) const;
    int heightPx(int &gridHeight) const;
    int pixelsToRows(double px) const;
    int pixelsToCols(double px) const;
    // Frame widths in tenths of a millimetre as numbers of pixel lines:
    // vertical sides use dpiX, horizontal ones dpiY.
    int frameLinesX(int tenths) const;
    int frameLinesY(int tenths) const;
    // The four widths as numbers of pixel lines; colours as they are.
    TFrameFormat framePixels(const TFrameFormat &tenths) const;
    // Wraps a text to a box of the given pixel width, frames and insets
    // taken off.
    QStringList wrapBoxText(const QString &text, int width, const TBoxFormat &format) const;
    // What drawTextBox needs to draw a box of that format.
    TTextBox textBox(const QRect &rect, const TBoxFormat &format, const QStringList *lines) const;
    int padH() const { return m_padH; }
    int padV() const { return m_padV; }
    const QFontMetrics &metrics(const TFontSpec &font) const;
    const QFont &printerFont(const TFontSpec &font) const { return fontEntry(font).font; }
    // Width of a piece as the wrapper counts it: text width plus extra.
    TPieceWidth pieceWidth(const TFontSpec &font, int extra) const;

    // --- components, in creation order ---
    TPlaxLabel *addLabel();
    TPlaxTable *addTable();
    QList<TPlaxComponent *> components() const { return m_components; }
    QList<TPlaxLabel *> labels() const { return m_labels; }
    QList<TPlaxTable *> tables() const { return m_tables; }
    void clearComponents();
    TPlaxComponent *current() const { return m_current; }
    QList<TPlaxComponent *> selection() const;
    // Top-most component under a point in page pixels.
    TPlaxComponent *componentAt(QPoint at) const;
    // The lowest bottom row among the components (0 without any).
    int lowestBottom() const;
    // Sheet mode: makes the body at least the given rows tall.
    void ensureBodyRows(int rows);
    // Sheet mode: keeps at least one body row below the lowest component.
    void growSheet();

    // --- drawing ---
    // On the screen, in the control's coordinates; exposed limits the work.
    void paint(QPainter &painter, const QRect &exposed = QRect());
    // The page as on the screen (white, grid, bands, components) onto a
    // printer page whose painter works in printer pixels.
    void paintPage(QPainter &painter);
    // Header, footer and components onto a printer page (GM_PRINT).
    void printPage(QPainter &painter);
    void drawHeaderFooter(const TDrawSurface &surface);
    // Everything onto a prepared surface; with background the white page
    // and the grid first.
    void render(const TDrawSurface &surface, bool background);

    // --- mouse input from the window, in control coordinates ---
    void mousePress(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void mouseRelease(QPoint at, Qt::MouseButton button);
    // Dragging with the left button from an unlocked component moves every
    // selected component by whole grid cells.
    void mouseMove(QPoint at, Qt::MouseButtons buttons);
    void mouseDoubleClick(QPoint at);

    // A component or the sheet itself failed to paint or lay out: the
    // failure signal follows through the event loop.
    void reportFailure(QObject *source, const QString &message);

signals:
    void repaintNeeded();
    // Queued: never from inside painting.
    void failure(QObject *component, const QString &message);

protected:
    bool event(QEvent *e) override;

private:
    friend class TPlaxComponent;
    void attach(TPlaxComponent *c);
    void detach(TPlaxComponent *c);
    void attachLabel(TPlaxLabel *l) { m_labels << l; }
    void attachTable(TPlaxTable *t) { m_tables << t; }
    void detachLabel(TPlaxLabel *l) { m_labels.removeOne(l); }
    void detachTable(TPlaxTable *t) { m_tables.removeOne(t); }
    friend class TPlaxLabel;
    friend class TPlaxTable;

    void changedGeometry();
    // Marks exactly these components selected.
    void select(const QList<TPlaxComponent *> &chosen);
    void sendToComponents(int msg, quintptr wParam = 0);
    void drawGrid(const TDrawSurface &surface);
    void drawBand(const TDrawSurface &surface, const QRect &r, const QString &text, int alignment,
                  const TFrameFormat &frame) const;
    QRect headerRect() const;
    QRect footerRect() const;
    double screenScaleX() const;
    int mmToPxX(int mm) const;
    int mmToPxY(int mm) const;

    int m_borderLeft = 20;
    int m_borderRight = 10;
    int m_borderTop = 10;
    int m_borderBottom = 10;
    int m_netConst = 5;
    int m_scale = 100;
    bool m_outScaleNet = true;
    TFontSpec m_font{QStringLiteral("Arial"), 12};
    QString m_headerStr;
    QString m_footerStr;
    int m_headerAlignment = 0;
    int m_footerAlignment = 0;
    int m_roundKoef = 1;
    bool m_pageMode = true;
    int m_totalRows = 20;
    double m_screenDpi = 96;

    TPrinterInfo m_printer = TPrinterInfo::none();
    QObject *m_owner = nullptr;

    double m_eX = 0;
    double m_eY = 0;
    int m_bodyLeft = 0;
    int m_bodyRight = 0;
    int m_columns = 0;
    int m_topMargin = 0;
    int m_bottomMargin = 0;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    int m_padH = 0;
    int m_padV = 0;

    QList<TPlaxComponent *> m_components;
    QList<TPlaxLabel *> m_labels;
    QList<TPlaxTable *> m_tables;
    QPointer<TPlaxComponent> m_current;
    QList<TPlaxComponent *> m_selection;
    bool m_dragging = false;
    QPoint m_dragFrom; // page pixels of the last grid step taken
    QPointer<TPlaxComponent> m_narrowOnRelease;
    bool m_paintFailed = false;
    struct TFontEntry
    {
        QFont font;
        QFontMetrics metrics;
    };
    const TFontEntry &fontEntry(const TFontSpec &font) const;
    // By shape and resolution; a map, so that references stay valid.
    mutable std::map<std::tuple<QString, int, int, int>, TFontEntry> m_fonts;
};
