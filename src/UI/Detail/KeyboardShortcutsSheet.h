#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLabel;

namespace corvane {

// The reference card of the application's keys, in two columns of groups. Nothing in it acts but
// Done (Return, Escape). The texts are string-table keys; the table gives each key text the form
// the main menu actually binds on this system.
class KeyboardShortcutsSheet : public QDialog {
    Q_OBJECT

public:
    struct Row {
        const char* action;
        const char* keys;
        bool operator==(const Row& other) const;
    };
    struct Group {
        const char* menu;
        QList<Row> rows;
        bool operator==(const Group& other) const;
    };
    static const QList<Group>& leftColumn();
    static const QList<Group>& rightColumn();

    explicit KeyboardShortcutsSheet(std::function<void()> done, QWidget* parent = nullptr);

    // The key column's labels, for tests.
    QList<QLabel*> keyLabels() const { return keys_; }

    void done(int result) override;

private:
    QWidget* column(const QList<Group>& groups);

    std::function<void()> done_;
    QList<QLabel*> keys_;
};

} // namespace corvane
