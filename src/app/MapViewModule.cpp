// The module corvela-mapview: the map's web view on Qt WebEngine.
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/MapView.h"

namespace {
// Passes calls on to a QWebEngineView and its signals to the hooks. It does not own that widget:
// the parent does, and destroying this object leaves the widget alive.
class TWebMapView final : public TMapView {
public:
    TWebMapView(QWidget* parent, TMapViewHooks hooks) : view_(new QWebEngineView(parent)) {
        view_->setObjectName(QStringLiteral("MapView"));
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        // Each hook is copied into its lambda, and view_ as context ends the connection together
        // with the widget.
        QObject::connect(view_, &QWebEngineView::loadStarted, view_, [h = hooks.started] {
            if (h) h();
        });
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [h = hooks.finished](bool ok) {
            if (h) h(ok);
        });
        QObject::connect(view_, &QWebEngineView::titleChanged, view_, [h = hooks.title](const QString& t) {
            if (h) h(t);
        });
    }
    QWidget* Widget() override { return view_; }
    void Load(const QUrl& url) override { view_->load(url); }
    void Clear() override { view_->setHtml(QString()); }
    // The result arrives after this call has returned, so done is captured by copy.
    void Run(const QString& script, const std::function<void(const QString&)>& done) override {
        if (done)
            view_->page()->runJavaScript(script, [done](const QVariant& v) { done(v.toString()); });
        else
            view_->page()->runJavaScript(script);
    }

private:
    QWebEngineView* view_;
};
}  // namespace

// C linkage keeps the exported name unmangled; it must equal kMakeMapViewSymbol, by which the dock
// resolves it.
extern "C" Q_DECL_EXPORT TMapView* CorvelaMakeMapView(QWidget* parent, TMapViewHooks hooks) {
    return new TWebMapView(parent, std::move(hooks));
}
