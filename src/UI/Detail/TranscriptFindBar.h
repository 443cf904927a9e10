#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;
class QLabel;

namespace corvane {

// The find bar under the transcript: a field that finds as you type, next, previous and close.
class TranscriptFindBar : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptFindBar(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QString query() const;
    void setQuery(const QString& query);
    void setMatchCount(int current, int count);

signals:
    void queryChanged(const QString& query);
    void next();
    void previous();
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field_;
    QLabel* count_;
};

} // namespace corvane
