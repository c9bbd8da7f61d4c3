/*
 * Builds the about dialog in its constructor: a picture beside a column of texts, with one closing
 * button below. Activating the help link passes its address to OpenUrl, and a false result leads
 * to ShowWarning with the file's path. Both are replaceable functions, so the link can be tried
 * without a desktop or a message box.
 */
#include "formabout.h"

#include "appconstants.h"
#include "formsplash.h"
#include "pictures.h"

#include "db/installlayout.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QUrl>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAbout::TFormAbout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Автор и версия продукта"));

    auto *picture = new QLabel(this);
    // The picture is fitted inside 178 by 130 with its proportions kept, so one side may come out
    // smaller.
    picture->setPixmap(TavrelPicture().scaled(178, 130, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto *name = new QLabel(App::kTitle, this);
    QFont nameFont(QStringLiteral("DejaVu Serif"));
    nameFont.setPointSize(18);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto *year = new QLabel(QStringLiteral("1998 г"), this);
    auto *version = new QLabel(App::VersionLabel(), this);
    // Help: the README that ships with the program, opened by the
    // desktop's program for such files.
    const QString readme = ReadmeFile();
    // Both values go into one arg call, which replaces them in a single pass. With chained calls,
    // a percent sign in the encoded address could be taken for a place marker.
    m_link = new QLabel(QStringLiteral("Справка: <a href=\"%1\">%2</a>")
                            .arg(QUrl::fromLocalFile(readme).toString(QUrl::FullyEncoded),
                                 QDir::toNativeSeparators(readme).toHtmlEscaped()),
                        this);
    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    ShowWarning = [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); };
    // OpenUrl and ShowWarning are looked up at the click, so replacements set after construction
    // take effect.
    connect(m_link, &QLabel::linkActivated, this, [this](const QString &link) {
        const QUrl url(link);
        if (!OpenUrl(url))
            ShowWarning(App::FileNotShownText(QDir::toNativeSeparators(url.toLocalFile())));
    });

    auto *texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(year);
    texts->addWidget(version);
    texts->addWidget(m_link);
    texts->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(texts);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Да"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The dialog keeps the size its contents ask for and the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    CentreOnScreen(this);
}
