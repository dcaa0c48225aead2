/* The platform's own start-up, for comparison with the application's: the smallest GTK 3 +
 * WebKitGTK program that opens a 1100 x 720 window with a web view and loads a one-line page.
 * It prints the wall-clock time (milliseconds since the epoch) at which the load finished and
 * exits. None of the application's code is in it. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <webkit2/webkit2.h>

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
    (void)view;
    (void)data;
    if (event != WEBKIT_LOAD_FINISHED) return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    printf("%.3f\n", now.tv_sec * 1e3 + now.tv_nsec / 1e6);
    fflush(stdout);
    exit(0);
}

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext *context = webkit_web_context_new();
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 720);
    GtkWidget *view = webkit_web_view_new_with_context(context);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><p>hello</p>", "about:blank");
    gtk_main();
    return 1;
}
