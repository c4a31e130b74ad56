/*
 * Holds a load's progress bar back until a delay has passed, then keeps it in step with the web
 * view. show_after() arms a one-shot timer that calls show(); from then on the view's progress
 * notifications move the bar until stop() hides it. m_source is nonzero only while a timer is
 * pending.
 */
#include "platform/gtk/load_progress.h"

#include "platform/gtk/gref_ptr.h"

namespace kavetta::platform::gtk {

LoadProgress::LoadProgress(GtkWidget* overlay, WebKitWebView* view) : m_overlay(overlay), m_view(view)
{
    g_signal_connect(m_view, "notify::estimated-load-progress", G_CALLBACK(on_progress), this);
}

LoadProgress::~LoadProgress()
{
    // A pending timer holds a bare pointer to this object, so it has to go first.
    stop();
    g_signal_handlers_disconnect_by_data(m_view, this);
}

void LoadProgress::show_after(std::chrono::milliseconds delay)
{
    // A repeated call starts the wait afresh, so no more than one timer is pending.
    stop();
    m_source = g_timeout_add(static_cast<guint>(delay.count()), G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                 auto* self = static_cast<LoadProgress*>(data);
                                 // Returning G_SOURCE_REMOVE ends this source, so its id is
                                 // forgotten first; stop() would otherwise remove a source that no
                                 // longer exists.
                                 self->m_source = 0;
                                 self->show();
                                 return G_SOURCE_REMOVE;
                             }),
                             this);
}

void LoadProgress::show()
{
    if (!m_bar) {
        // A thin bar over the top edge of the page, which moves nothing of the page.
        static const bool styled = [] {
            GRefPtr<GtkCssProvider> css(gtk_css_provider_new());
            gtk_css_provider_load_from_data(
                css.get(),
                "progressbar.kavetta-load trough, progressbar.kavetta-load progress { min-height: 3px; border: none;"
                " border-radius: 0; } progressbar.kavetta-load trough { background: transparent; }"
                " progressbar.kavetta-load progress { background: #138c77; }",
                -1, nullptr);
            // Applies to the whole screen, hence once per process and not per bar.
            gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            return true;
        }();
        (void)styled;
        m_bar = gtk_progress_bar_new();
        gtk_style_context_add_class(gtk_widget_get_style_context(m_bar), "kavetta-load");
        gtk_widget_set_valign(m_bar, GTK_ALIGN_START);
        gtk_widget_set_no_show_all(m_bar, TRUE);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_bar);
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(m_overlay), m_bar, TRUE);
    }
    // Progress made during the delay was not drawn: a load at 0.6 when the timer fires starts the
    // bar at 0.6.
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(m_bar), webkit_web_view_get_estimated_load_progress(m_view));
    gtk_widget_show(m_bar);
}

void LoadProgress::stop()
{
    if (m_source) {
        g_source_remove(m_source);
        m_source = 0;
    }
    if (m_bar)
        gtk_widget_hide(m_bar);
}

void LoadProgress::on_progress(WebKitWebView* view, GParamSpec*, LoadProgress* self)
{
    if (self->m_bar && gtk_widget_get_visible(self->m_bar))
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(self->m_bar), webkit_web_view_get_estimated_load_progress(view));
}

} // namespace kavetta::platform::gtk
