#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kv {

// "Versie Informatie": the texts of the program's version information and the maker's
// web address, which opens in the default browser when clicked. Created per use, shown
// modally and freed.
class TVersionInfoForm : public QDialog {
    Q_OBJECT
public:
    // The maker's web address shown by Label7.
    static inline const QString MakerUrl = QStringLiteral("https://www.hollmerservices.nl");

    explicit TVersionInfoForm(QWidget *parent = nullptr);

    void Label7Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *Label2;
    QLabel *FileDescriptionLabel;
    QLabel *Label3;
    QLabel *FileVersionLabel;
    QLabel *Label5;
    QLabel *ProductVersionLabel;
    QLabel *Label1;
    QLabel *CompanyNameLabel;
    QLabel *Label4;
    QLabel *LegalCopyrightLabel;
    QLabel *Label6;
    QLabel *CommentsLabel;
    QLabel *Label8;
    QLabel *Label7;
    QPushButton *Button1;

    void FormCreate();
};

} // namespace kv
