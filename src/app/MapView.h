// The web view of the map, in a module of its own (corvela-mapview) that the
// window loads when the map is first shown: Qt WebEngine's libraries are
// large, and a window linked with them would load them at every start.
#pragma once

#include <QString>
#include <functional>

class QUrl;
class QWidget;

// What the view reports: a load started, a load finished, the page's title.
struct TMapViewHooks {
    std::function<void()> started;
    std::function<void(bool ok)> finished;
    std::function<void(const QString& title)> title;
};

class TMapView {
public:
    virtual ~TMapView() = default;
    virtual QWidget* Widget() = 0;  // owned by the parent it was made with
    virtual void Load(const QUrl& url) = 0;
    virtual void Clear() = 0;  // an empty page
    // The script's result as text; done may be empty.
    virtual void Run(const QString& script, const std::function<void(const QString&)>& done) = 0;
};

// The module's one entry; the view's widget is a child of parent.
using TMakeMapView = TMapView* (*)(QWidget* parent, TMapViewHooks hooks);
inline constexpr const char* kMakeMapViewSymbol = "CorvelaMakeMapView";
