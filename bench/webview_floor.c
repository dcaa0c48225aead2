/* The platform's own start-up, for comparison with the application's: the smallest GTK 3 +
 * WebKitGTK program that opens a 1100 x 720 window with a web view and loads a one-line page.
 * It prints the wall-clock time (milliseconds since the epoch) at which the load finished and
 * exits. None of the application's code is in it.
 *
 * With --automation it starts the way the benchmark starts the application: the web context
 * allows automation, the view is controlled by automation and is the one a WebDriver session
 * gets, and the program stays open after the load (it ends when the session closes the view or
 * on SIGTERM), so that the same driver can read the page's own load event from it. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

static gboolean automation = FALSE;

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
    (void)view;
    (void)data;
    if (event != WEBKIT_LOAD_FINISHED) return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    printf("%.3f\n", now.tv_sec * 1e3 + now.tv_nsec / 1e6);
    fflush(stdout);
    if (!automation) exit(0);
}

static WebKitWebView *the_view(WebKitAutomationSession *session, gpointer view) {
    (void)session;
    return WEBKIT_WEB_VIEW(view);
}

static void on_automation_started(WebKitWebContext *context, WebKitAutomationSession *session,
                                  gpointer view) {
    (void)context;
    g_signal_connect(session, "create-web-view", G_CALLBACK(the_view), view);
}

static void on_close(WebKitWebView *view, gpointer data) {
    (void)view;
    (void)data;
    gtk_main_quit();
}

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    automation = argc > 1 && strcmp(argv[1], "--automation") == 0;
    WebKitWebContext *context = webkit_web_context_new();
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 720);
    GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "is-controlled-by-automation", automation, NULL));
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
        g_signal_connect(view, "close", G_CALLBACK(on_close), NULL);
        g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    }
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><p>hello</p>", "about:blank");
    gtk_main();
    return automation ? 0 : 1;
}
