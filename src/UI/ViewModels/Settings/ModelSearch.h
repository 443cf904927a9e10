#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// Filtering and naming of model identifiers such as "provider/family/model"; "/" is the only
// structural character.
namespace ModelSearch {

// The identifiers containing every whitespace-separated token of the query (case-insensitive),
// those whose model name starts with the first token first, then in natural order. A blank query
// gives the identifiers unchanged.
QStringList models(const QStringList& identifiers, const QString& query);
// The last non-empty piece between slashes; the whole identifier when there is none.
QString modelName(const QString& identifier);
// Every non-empty piece but the last, joined by "/"; none with fewer than two pieces.
std::optional<QString> provider(const QString& identifier);

} // namespace ModelSearch

// The model search popup's state: the query, its matches and the keyboard highlight, and what a
// key does. The popup's widget draws it and forwards its keys and hovers here.
class ModelSearchPanelController : public QObject {
    Q_OBJECT
public:
    enum class Key { up, down, escape, enter };

    ModelSearchPanelController(QStringList models, QString selected, QObject* parent = nullptr);

    const QStringList& models() const { return models_; }
    const QString& selected() const { return selected_; }
    const QString& query() const { return query_; }
    const QStringList& matches() const { return matches_; }
    int highlighted() const { return highlighted_; }
    // The trimmed query when nothing matches it and it is not blank: the "Use “…”" offer.
    std::optional<QString> typedOffer() const;

    void setQuery(const QString& query);
    void hover(int index);
    // Whether the key was handled; arrows without matches pass on.
    bool key(Key key);
    // The highlighted match, else the trimmed query, else nothing (the popup stays open).
    void chooseHighlighted();

signals:
    void changed();
    void picked(const QString& identifier);
    void dismissed();

private:
    QStringList models_;
    QString selected_;
    QString query_;
    QStringList matches_;
    int highlighted_ = 0;
};

} // namespace corvane
