#include "Platform/Simulated/SimulatedAccessibility.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace corvane {

struct SimulatedAccessibility::Element final : AccessibilityElement {
    std::weak_ptr<Application> application;
    std::weak_ptr<Node> node;
    bool isApplication = false;
};

namespace {
std::expected<std::optional<QString>, QString> optionalText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        return std::unexpected(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return value.toString();
}

} // namespace

std::optional<QString> SimulatedAccessibility::Node::label() const {
    if (description && !description->isEmpty())
        return description;
    return title;
}

int SimulatedAccessibility::Node::count() const {
    int n = 1;
    for (const auto& child : childNodes)
        n += child->count();
    return n;
}

std::expected<std::shared_ptr<SimulatedAccessibility::Node>, QString>
SimulatedAccessibility::Node::fromJson(const QJsonObject& object) {
    auto node = std::make_shared<Node>();
    node->id = object.value(QLatin1String("id")).toString();
    const QJsonValue classes = object.value(QLatin1String("classes"));
    if (classes.isArray()) {
        for (const auto& name : classes.toArray()) {
            if (!name.isString())
                return std::unexpected(QStringLiteral("a class name is not a text"));
            node->classList << name.toString();
        }
    } else if (!classes.isUndefined() && !classes.isNull()) {
        return std::unexpected(QStringLiteral("\"classes\" is not a list"));
    }
    struct Field {
        const char* key;
        std::optional<QString> Node::*member;
    };
    for (const Field field : {Field{"role", &Node::roleText}, Field{"value", &Node::valueText},
                              Field{"description", &Node::description}, Field{"title", &Node::title}}) {
        auto text = optionalText(object, field.key);
        if (!text)
            return std::unexpected(text.error());
        (*node).*field.member = *text;
    }
    const QJsonValue children = object.value(QLatin1String("children"));
    if (!children.isUndefined() && !children.isArray())
        return std::unexpected(QStringLiteral("\"children\" is not a list"));
    for (const auto& child : children.toArray()) {
        if (!child.isObject())
            return std::unexpected(QStringLiteral("a child is not an object"));
        auto built = fromJson(child.toObject());
        if (!built)
            return std::unexpected(built.error());
        node->childNodes.push_back(std::move(*built));
    }
    return node;
}

namespace {
std::expected<std::vector<std::shared_ptr<SimulatedAccessibility::Node>>, QString>
nodes(const QJsonArray& array) {
    std::vector<std::shared_ptr<SimulatedAccessibility::Node>> result;
    for (const auto& item : array) {
        if (!item.isObject())
            return std::unexpected(QStringLiteral("a window is not an object"));
        auto node = SimulatedAccessibility::Node::fromJson(item.toObject());
        if (!node)
            return std::unexpected(node.error());
        result.push_back(std::move(*node));
    }
    return result;
}
} // namespace

std::expected<std::unique_ptr<SimulatedAccessibility>, QString>
SimulatedAccessibility::fromJson(const QByteArray& document) {
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (!json.isObject())
        return std::unexpected(QStringLiteral("not a JSON object: %1").arg(error.errorString()));
    const QJsonObject root = json.object();
    std::unique_ptr<SimulatedAccessibility> result(new SimulatedAccessibility);
    result->trusted_ = root.value(QLatin1String("trusted")).toBool(true);
    for (const auto& name : root.value(QLatin1String("hiddenProcesses")).toArray())
        result->hiddenProcesses_ << name.toString();
    for (const auto& item : root.value(QLatin1String("applications")).toArray()) {
        const QJsonObject object = item.toObject();
        auto application = std::make_shared<Application>();
        application->identifier = object.value(QLatin1String("identifier")).toString();
        if (application->identifier.isEmpty())
            return std::unexpected(QStringLiteral("an application has no \"identifier\""));
        application->pid = object.value(QLatin1String("pid")).toInteger();
        application->name = object.value(QLatin1String("name")).toString();
        const QJsonValue manual = object.value(QLatin1String("manualAccessibility"));
        if (manual.isBool())
            application->manual = manual.toBool();
        auto windows = nodes(object.value(QLatin1String("windows")).toArray());
        if (!windows)
            return std::unexpected(windows.error());
        application->windows = std::move(*windows);
        result->applications_.push_back(std::move(application));
    }
    return result;
}

std::expected<std::unique_ptr<SimulatedAccessibility>, QString>
SimulatedAccessibility::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("cannot read %1").arg(path));
    return fromJson(file.readAll());
}

std::optional<AccessibilityError> SimulatedAccessibility::run(Request::Kind kind, const QString& id) {
    Hook hook;
    {
        std::lock_guard lock(mutex_);
        ++counts_[kind];
        hook = hook_;
    }
    if (hook)
        return hook(Request{kind, id});
    return std::nullopt;
}

std::shared_ptr<SimulatedAccessibility::Application>
SimulatedAccessibility::applicationOf(const AccessibilityElementRef& element) const {
    const auto* simulated = dynamic_cast<const Element*>(element.get());
    return simulated && simulated->isApplication ? simulated->application.lock() : nullptr;
}

std::shared_ptr<SimulatedAccessibility::Node>
SimulatedAccessibility::nodeOf(const AccessibilityElementRef& element) const {
    const auto* simulated = dynamic_cast<const Element*>(element.get());
    return simulated ? simulated->node.lock() : nullptr;
}

bool SimulatedAccessibility::isTrusted() {
    std::lock_guard lock(mutex_);
    return trusted_;
}

std::vector<AccessibilityApplication> SimulatedAccessibility::applications(const QString& identifier) {
    if (run(Request::Kind::applications, identifier))
        return {};
    std::lock_guard lock(mutex_);
    std::vector<AccessibilityApplication> result;
    for (const auto& application : applications_) {
        if (application->identifier != identifier)
            continue;
        auto element = std::make_shared<Element>();
        element->application = application;
        element->isApplication = true;
        result.push_back({application->pid, application->name, std::move(element)});
    }
    return result;
}

bool SimulatedAccessibility::isRunning(const QString& identifier) {
    std::lock_guard lock(mutex_);
    return hiddenProcesses_.contains(identifier) ||
           std::any_of(applications_.begin(), applications_.end(),
                       [&](const auto& application) { return application->identifier == identifier; });
}

std::expected<std::vector<AccessibilityElementRef>, AccessibilityError>
SimulatedAccessibility::windows(const AccessibilityElementRef& application) {
    std::shared_ptr<Application> app;
    {
        std::lock_guard lock(mutex_);
        app = applicationOf(application);
    }
    if (!app)
        return std::unexpected(AccessibilityError::failed);
    if (auto error = run(Request::Kind::windows, app->identifier))
        return std::unexpected(*error);
    std::lock_guard lock(mutex_);
    std::vector<AccessibilityElementRef> result;
    for (const auto& window : app->windows) {
        auto element = std::make_shared<Element>();
        element->application = app;
        element->node = window;
        result.push_back(std::move(element));
    }
    return result;
}

std::expected<AccessibilityAttributes, AccessibilityError>
SimulatedAccessibility::attributes(const AccessibilityElementRef& element) {
    const auto node = nodeOf(element);
    if (!node)
        return std::unexpected(AccessibilityError::failed);
    if (auto error = run(Request::Kind::attributes, node->id))
        return std::unexpected(*error);
    const auto* simulated = static_cast<const Element*>(element.get());
    std::lock_guard lock(mutex_);
    AccessibilityAttributes result;
    result.classes = node->classList;
    result.role = node->roleText;
    result.value = node->valueText;
    result.description = node->description;
    result.title = node->title;
    result.children.emplace();
    for (const auto& child : node->childNodes) {
        auto childElement = std::make_shared<Element>();
        childElement->application = simulated->application;
        childElement->node = child;
        result.children->push_back(std::move(childElement));
    }
    return result;
}

std::expected<QStringList, AccessibilityError>
SimulatedAccessibility::classes(const AccessibilityElementRef& element) {
    const auto node = nodeOf(element);
    if (!node)
        return std::unexpected(AccessibilityError::failed);
    if (auto error = run(Request::Kind::classes, node->id))
        return std::unexpected(*error);
    std::lock_guard lock(mutex_);
    return node->classList;
}

std::expected<bool, AccessibilityError>
SimulatedAccessibility::manualAccessibility(const AccessibilityElementRef& application) {
    std::shared_ptr<Application> app;
    {
        std::lock_guard lock(mutex_);
        app = applicationOf(application);
    }
    if (!app)
        return std::unexpected(AccessibilityError::failed);
    if (auto error = run(Request::Kind::readManual, app->identifier))
        return std::unexpected(*error);
    std::lock_guard lock(mutex_);
    if (!app->manual)
        return std::unexpected(AccessibilityError::noValue);
    return *app->manual;
}

std::expected<void, AccessibilityError>
SimulatedAccessibility::setManualAccessibility(const AccessibilityElementRef& application, bool on) {
    std::shared_ptr<Application> app;
    {
        std::lock_guard lock(mutex_);
        app = applicationOf(application);
    }
    if (!app)
        return std::unexpected(AccessibilityError::failed);
    if (auto error = run(Request::Kind::setManual, app->identifier))
        return std::unexpected(*error);
    std::lock_guard lock(mutex_);
    app->manual = on;
    return {};
}

void SimulatedAccessibility::setMessagingTimeout(double seconds) {
    std::lock_guard lock(mutex_);
    timeout_ = seconds;
}

void SimulatedAccessibility::setHook(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void SimulatedAccessibility::setTrusted(bool trusted) {
    std::lock_guard lock(mutex_);
    trusted_ = trusted;
}

std::shared_ptr<SimulatedAccessibility::Node> SimulatedAccessibility::find(const QString& id) const {
    std::function<std::shared_ptr<Node>(const std::shared_ptr<Node>&)> search =
        [&](const std::shared_ptr<Node>& node) -> std::shared_ptr<Node> {
        if (node->id == id)
            return node;
        for (const auto& child : node->childNodes) {
            if (auto found = search(child))
                return found;
        }
        return nullptr;
    };
    for (const auto& application : applications_) {
        for (const auto& window : application->windows) {
            if (auto found = search(window))
                return found;
        }
    }
    return nullptr;
}

bool SimulatedAccessibility::edit(const QString& id, const std::function<void(Node&)>& change) {
    std::lock_guard lock(mutex_);
    const auto node = find(id);
    if (node)
        change(*node);
    return bool(node);
}

bool SimulatedAccessibility::setClasses(const QString& id, const QStringList& classes) {
    return edit(id, [&](Node& node) { node.classList = classes; });
}

bool SimulatedAccessibility::setValue(const QString& id, const std::optional<QString>& value) {
    return edit(id, [&](Node& node) { node.valueText = value; });
}

bool SimulatedAccessibility::setDescription(const QString& id, const std::optional<QString>& description) {
    return edit(id, [&](Node& node) { node.description = description; });
}

bool SimulatedAccessibility::setWindows(const QString& identifier, const QByteArray& windowsJson) {
    const QJsonDocument json = QJsonDocument::fromJson(windowsJson);
    auto windows = nodes(json.array());
    if (!json.isArray() || !windows)
        return false;
    std::lock_guard lock(mutex_);
    for (const auto& application : applications_) {
        if (application->identifier == identifier) {
            application->windows = std::move(*windows);
            return true;
        }
    }
    return false;
}

std::optional<bool> SimulatedAccessibility::manualAccessibilityState(const QString& identifier) const {
    std::lock_guard lock(mutex_);
    for (const auto& application : applications_) {
        if (application->identifier == identifier)
            return application->manual;
    }
    return std::nullopt;
}

std::optional<double> SimulatedAccessibility::messagingTimeout() const {
    std::lock_guard lock(mutex_);
    return timeout_;
}

int SimulatedAccessibility::requests(Request::Kind kind) const {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(kind);
    return it == counts_.end() ? 0 : it->second;
}

} // namespace corvane
