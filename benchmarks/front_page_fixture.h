/*
 * Assembles the page from string pieces without reading files or the network, so equal arguments
 * give equal bytes. front_page_html writes the head with bulky styles, JSON-LD and script, then
 * the navigation, one front_page_card per article, one front_page_comment per list item, and the
 * footer. Card n and comment n lead to the same article address. Benchmarks compare the number of
 * matches with the number of cards and comments, so a change to class names or nesting here can
 * make them report an error.
 */
#pragma once

// A front page shaped like the news site's: page chrome, article cards and a
// recent-comments widget. With the defaults it is about 400 KB.

#include <cstddef>
#include <string>

namespace tevlo::benchmarks {

inline std::string front_page_card(std::size_t n) {
    const std::string id = std::to_string(n);
    const std::string url = "https://news.tevlo.example/2024/05/05/artikel-nummer-" + id + "/";
    const std::string image = "https://news.tevlo.example/wp-content/uploads/2024/05/bild-" + id;
    std::string card;
    // item-list is one of several classes, so a reader has to match a single class and not the
    // whole attribute.
    card += "<article class=\"item-list post-" + id +
            " type-post status-publish format-standard has-post-thumbnail hentry category-lokales\">\n";
    // The title contains named character references, which makes the parser decode text as it
    // would on a real page.
    card += "<h2 class=\"post-box-title\"><a href=\"" + url + "\" rel=\"bookmark\">Stadtrat beschlie&szlig;t Plan " +
            id + " f&uuml;r die Innenstadt</a></h2>\n";
    card += "<span class=\"tie-date\"><i class=\"fa fa-clock-o\"></i>5. Mai 2024</span>\n";
    card += "<div class=\"post-thumbnail\"><a href=\"" + url + "\" rel=\"bookmark\"><img width=\"310\" height=\"165\" ";
    // The picture's address is in data-lazy-src. The src attribute holds an inline placeholder, so
    // code that reads src would miss the picture.
    card += "data-lazy-src=\"" + image + "-310x165.jpg\" ";
    card += "src=\"data:image/svg+xml,%3Csvg%20xmlns='http://www.w3.org/2000/svg'%20viewBox='0%200%20310%20165'"
            "%3E%3C/svg%3E\" class=\"attachment-tie-medium size-tie-medium wp-post-image\" alt=\"\" ";
    card += "data-lazy-srcset=\"" + image + "-310x165.jpg 310w, " + image + "-620x330.jpg 620w, " + image +
            "-150x80.jpg 150w\" data-lazy-sizes=\"(max-width: 310px) 100vw, 310px\">";
    card += "<span class=\"fa overlay-icon\"></span></a></div>\n";
    // Named references, numeric ones such as &#8211; and a non-breaking space before a word give
    // the text cleaning something to do.
    card += "<div class=\"entry\"><p>Nach langer Debatte hat der Stadtrat am Donnerstagabend den Plan f&uuml;r die "
            "Umgestaltung der Innenstadt beschlossen. Die Stra&szlig;en rund um den Markt sollen bis 2026 "
            "verkehrsberuhigt werden, &nbsp;neue B&auml;ume und B&auml;nke kommen hinzu. Kritik kam von den "
            "H&auml;ndlern, die um ihre Kundschaft f&uuml;rchten &#8211; sie fordern mehr Parkpl&auml;tze am Rand "
            "der Altstadt und eine bessere Anbindung an den Busverkehr. Die Verwaltung will die Pl&auml;ne im "
            "Herbst in einer B&uuml;rgerversammlung vorstellen &#8230;</p>\n";
    card += "<a class=\"more-link\" href=\"" + url + "\">Weiterlesen &raquo;</a></div>\n";
    card += "<div class=\"clear\"></div>\n</article>\n";
    return card;
}

// The anchor number is 1000 + n: comment 7 links to article 7 with #comment-1007.
inline std::string front_page_comment(std::size_t n) {
    const std::string id = std::to_string(n);
    return "<li class=\"recentcomments\"><span class=\"comment-author-link\">Leserin " + id +
           "</span> bei <a href=\"https://news.tevlo.example/2024/05/05/artikel-nummer-" + id + "/#comment-" +
           std::to_string(1000 + n) + "\">Stadtrat beschlie&szlig;t Plan " + id + "</a></li>\n";
}

inline std::string front_page_html(std::size_t cards = 100, std::size_t comments = 100) {
    std::string html;
    // Room for more than the default page, which avoids repeated reallocation while appending.
    // Larger counts still work, as the string grows by itself.
    html.reserve(450 * 1024);
    html += "<!DOCTYPE html>\n<html lang=\"de-DE\" prefix=\"og: https://ogp.me/ns#\">\n<head>\n"
            "<meta charset=\"UTF-8\">\n<title>Tevlo Nachrichten &#8211; Aus der Stadt</title>\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n";
    // Inline styles and scripts as a typical theme and its plugins emit them.
    html += "<style id=\"tie-css\">\n";
    // Sheer bulk: the parser has to pass over this text although no selector reads it.
    for (std::size_t i = 0; i < 1500; ++i) {
        html += ".widget-" + std::to_string(i) + " .post-box-title a:hover{color:#ef3636;text-decoration:none}\n";
    }
    html += "</style>\n<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@graph\":[";
    for (std::size_t i = 0; i < 60; ++i) {
        // The comma goes before each item but the first, so the array has no trailing one.
        // Positions start at 1, so index 0 becomes position 1. The first piece is wrapped in
        // std::string because two character pointers cannot be added.
        html += std::string(i == 0 ? "" : ",") + "{\"@type\":\"ListItem\",\"position\":" + std::to_string(i + 1) +
                ",\"url\":\"https://news.tevlo.example/2024/05/05/artikel-nummer-" + std::to_string(i) + "/\"}";
    }
    html += "]}</script>\n<script>\nvar tie = {";
    for (std::size_t i = 0; i < 1000; ++i) {
        // The angle brackets are plain text inside a script element, where only the closing script
        // tag ends the content.
        html += "\"option_" + std::to_string(i) + "\":\"value for a setting of the theme <" + std::to_string(i) +
                ">\",\n";
    }
    html += "};\n</script>\n</head>\n<body id=\"top\" class=\"home blog lazy-enabled\">\n";
    html += "<div class=\"wrapper-outer\"><header id=\"theme-header\"><nav id=\"main-nav\"><ul class=\"menu\">\n";
    // These links lie outside the cards and the comment list, so a selector that is not limited to
    // those would count them too.
    for (std::size_t i = 0; i < 150; ++i) {
        const std::string id = std::to_string(i);
        html += "<li id=\"menu-item-" + id + "\" class=\"menu-item menu-item-type-taxonomy\"><a href=\"" +
                "https://news.tevlo.example/kategorie/rubrik-" + id + "/\">Rubrik " + id + "</a></li>\n";
    }
    html += "</ul></nav></header>\n<div id=\"main-content\" class=\"container\"><div class=\"content\">\n"
            "<div class=\"post-listing archive-box\">\n";
    for (std::size_t i = 0; i < cards; ++i) {
        html += front_page_card(i);
    }
    // The outer div and the inner ul can both be found as the comment widget. They hold the same
    // items, so a reader must use one of them or count everything twice.
    html += "</div></div>\n<aside id=\"sidebar\">\n"
            "<div id=\"recent-comments-2\" class=\"widget widget_recent_comments\"><div class=\"widget-top\">"
            "<h4>Neueste Kommentare</h4></div>\n<div class=\"widget-container\"><ul id=\"recentcomments\">\n";
    for (std::size_t i = 0; i < comments; ++i) {
        html += front_page_comment(i);
    }
    html += "</ul></div></div>\n</aside></div>\n<footer id=\"theme-footer\">";
    for (std::size_t i = 0; i < 40; ++i) {
        html += "<p class=\"footer-note\">Impressum &middot; Datenschutz &middot; Kontakt &middot; Seite " +
                std::to_string(i) + "</p>\n";
    }
    html += "</footer></div>\n</body>\n</html>\n";
    return html;
}

}  // namespace tevlo::benchmarks
