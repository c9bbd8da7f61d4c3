#pragma once

#include "drawingset.h"

#include "app/rform.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Собрать комплект…": the drawing set of a product or an assembly unit (the
// tree node it is opened for) packed into the ZIP file named. When it is
// written the window stays open and lists the files it did not find (the
// item's cipher, name and file), or says that every file was found; a
// failure is shown as a message and nothing is written.
class TFormDrawingSet : public TRForm
{
    Q_OBJECT
public:
    explicit TFormDrawingSet(QWidget *parent = nullptr);
    static TShowDecision ShowMode(const TResultCallback &callback);

    QLabel *Owner() const { return m_owner; }
    QLineEdit *FilePath() const { return m_path; }
    QLabel *Result() const { return m_result; }
    QTreeWidget *MissingList() const { return m_missing; }
    // "Собрать": true when the archive was written.
    bool Pack();

    // Asks for a file name to save to; replaceable by tests.
    static std::function<QString(QWidget *parent, const QString &suggested)> &AskSaveName();
    // Shows a failure; replaceable by tests.
    static std::function<void(QWidget *parent, const QString &text)> &ShowFailure();

protected:
    bool event(QEvent *event) override;

private:
    void initialise();
    void browse();
    void showResult(const TDrawingSet &set, const QString &path);

    TItemKind m_kind = TItemKind::Izdelie;
    int m_id = 0;
    QLabel *m_owner;
    QLineEdit *m_path;
    QPushButton *m_run;
    QLabel *m_result;
    QLabel *m_missingTitle;
    QTreeWidget *m_missing;
};

extern const QString kDrawingSetAlias;
