#include "news/html_nesting_guard.h"

#include "news/html_tree.h"
#include "text/text.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tevlo::news::html {
namespace {

// Tags the parser knows are numbered by GumboTag; other names get numbers
// from GUMBO_TAG_LAST on.
using TagId = std::size_t;

constexpr TagId tag_id(GumboTag tag) {
    return static_cast<TagId>(tag);
}

constexpr std::size_t KNOWN_TAG_COUNT = static_cast<std::size_t>(GUMBO_TAG_LAST);

using TagSet = std::array<bool, KNOWN_TAG_COUNT>;

constexpr TagSet make_tag_set(std::initializer_list<GumboTag> tags) {
    TagSet set{};
    for (const GumboTag tag : tags) {
        set[tag_id(tag)] = true;
    }
    return set;
}

bool contains(const TagSet& set, TagId id) {
    return id < set.size() && set[id];
}

constexpr TagSet VOID_TAGS = make_tag_set({
    GUMBO_TAG_AREA, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR, GUMBO_TAG_COL,
    GUMBO_TAG_EMBED, GUMBO_TAG_FRAME, GUMBO_TAG_HR, GUMBO_TAG_IMAGE, GUMBO_TAG_IMG, GUMBO_TAG_INPUT,
    GUMBO_TAG_ISINDEX, GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK, GUMBO_TAG_MENUITEM, GUMBO_TAG_META, GUMBO_TAG_PARAM,
    GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_WBR,
});

// Start tags that never open an element of their own in the body.
constexpr TagSet MERGED_TAGS = make_tag_set({GUMBO_TAG_HTML, GUMBO_TAG_HEAD, GUMBO_TAG_BODY, GUMBO_TAG_FRAMESET});

constexpr TagSet RAW_TEXT_TAGS = make_tag_set({
    GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_XMP, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES,
    GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE,
});

constexpr TagSet SPECIAL_TAGS = make_tag_set({
    GUMBO_TAG_ADDRESS,  GUMBO_TAG_APPLET,   GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,    GUMBO_TAG_ASIDE,
    GUMBO_TAG_BASE,     GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,  GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,
    GUMBO_TAG_BR,       GUMBO_TAG_BUTTON,   GUMBO_TAG_CAPTION,  GUMBO_TAG_CENTER,     GUMBO_TAG_COL,
    GUMBO_TAG_COLGROUP, GUMBO_TAG_DD,       GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,        GUMBO_TAG_DIV,
    GUMBO_TAG_DL,       GUMBO_TAG_DT,       GUMBO_TAG_EMBED,    GUMBO_TAG_FIELDSET,   GUMBO_TAG_FIGCAPTION,
    GUMBO_TAG_FIGURE,   GUMBO_TAG_FOOTER,   GUMBO_TAG_FORM,     GUMBO_TAG_FRAME,      GUMBO_TAG_FRAMESET,
    GUMBO_TAG_H1,       GUMBO_TAG_H2,       GUMBO_TAG_H3,       GUMBO_TAG_H4,         GUMBO_TAG_H5,
    GUMBO_TAG_H6,       GUMBO_TAG_HEAD,     GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,     GUMBO_TAG_HR,
    GUMBO_TAG_HTML,     GUMBO_TAG_IFRAME,   GUMBO_TAG_IMG,      GUMBO_TAG_INPUT,      GUMBO_TAG_ISINDEX,
    GUMBO_TAG_LI,       GUMBO_TAG_LINK,     GUMBO_TAG_LISTING,  GUMBO_TAG_MAIN,       GUMBO_TAG_MARQUEE,
    GUMBO_TAG_MENU,     GUMBO_TAG_MENUITEM, GUMBO_TAG_META,     GUMBO_TAG_NAV,        GUMBO_TAG_NOEMBED,
    GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_OBJECT,   GUMBO_TAG_OL,         GUMBO_TAG_P,
    GUMBO_TAG_PARAM,    GUMBO_TAG_PLAINTEXT, GUMBO_TAG_PRE,     GUMBO_TAG_SCRIPT,     GUMBO_TAG_SECTION,
    GUMBO_TAG_SELECT,   GUMBO_TAG_SOURCE,   GUMBO_TAG_STYLE,    GUMBO_TAG_SUMMARY,    GUMBO_TAG_TABLE,
    GUMBO_TAG_TBODY,    GUMBO_TAG_TD,       GUMBO_TAG_TEMPLATE, GUMBO_TAG_TEXTAREA,   GUMBO_TAG_TFOOT,
    GUMBO_TAG_TH,       GUMBO_TAG_THEAD,    GUMBO_TAG_TITLE,    GUMBO_TAG_TR,         GUMBO_TAG_TRACK,
    GUMBO_TAG_UL,       GUMBO_TAG_WBR,      GUMBO_TAG_XMP,
});

// SVG and MathML elements that bound scopes like the special HTML elements
// do; all but annotation-xml hold HTML again.
constexpr TagSet SVG_BOUNDARY_TAGS = make_tag_set({GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_TITLE});
constexpr TagSet MATHML_BOUNDARY_TAGS = make_tag_set({
    GUMBO_TAG_MI, GUMBO_TAG_MO, GUMBO_TAG_MN, GUMBO_TAG_MS, GUMBO_TAG_MTEXT, GUMBO_TAG_ANNOTATION_XML,
});

constexpr TagSet SCOPE_TAGS = make_tag_set({
    GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML, GUMBO_TAG_TABLE, GUMBO_TAG_TD, GUMBO_TAG_TH,
    GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TEMPLATE,
});

// Elements whose start hides the active formatting elements before them.
constexpr TagSet MARKER_TAGS = make_tag_set({
    GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TD, GUMBO_TAG_TH,
    GUMBO_TAG_TEMPLATE,
});

constexpr TagSet TABLE_SCOPE_TAGS = make_tag_set({GUMBO_TAG_HTML, GUMBO_TAG_TABLE, GUMBO_TAG_TEMPLATE});

constexpr TagSet CLOSES_P_TAGS = make_tag_set({
    GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE,  GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER,
    GUMBO_TAG_DETAILS, GUMBO_TAG_DIR,      GUMBO_TAG_DIV,     GUMBO_TAG_DL,         GUMBO_TAG_FIELDSET,
    GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER, GUMBO_TAG_HEADER,     GUMBO_TAG_HGROUP,
    GUMBO_TAG_MAIN,    GUMBO_TAG_MENU,     GUMBO_TAG_NAV,     GUMBO_TAG_OL,         GUMBO_TAG_P,
    GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,  GUMBO_TAG_UL,      GUMBO_TAG_H1,         GUMBO_TAG_H2,
    GUMBO_TAG_H3,      GUMBO_TAG_H4,       GUMBO_TAG_H5,      GUMBO_TAG_H6,         GUMBO_TAG_PRE,
    GUMBO_TAG_LISTING, GUMBO_TAG_FORM,     GUMBO_TAG_TABLE,   GUMBO_TAG_XMP,        GUMBO_TAG_LI,
    GUMBO_TAG_DD,      GUMBO_TAG_DT,
});

constexpr TagSet HEADING_TAGS = make_tag_set({
    GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6,
});

constexpr TagSet FORMATTING_TAGS = make_tag_set({
    GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT, GUMBO_TAG_I,
    GUMBO_TAG_NOBR, GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG, GUMBO_TAG_TT, GUMBO_TAG_U,
});

// Start tags that end SVG or MathML content.
constexpr TagSet BREAKOUT_TAGS = make_tag_set({
    GUMBO_TAG_B,      GUMBO_TAG_BIG,  GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY, GUMBO_TAG_BR,    GUMBO_TAG_CENTER,
    GUMBO_TAG_CODE,   GUMBO_TAG_DD,   GUMBO_TAG_DIV,        GUMBO_TAG_DL,   GUMBO_TAG_DT,    GUMBO_TAG_EM,
    GUMBO_TAG_EMBED,  GUMBO_TAG_H1,   GUMBO_TAG_H2,         GUMBO_TAG_H3,   GUMBO_TAG_H4,    GUMBO_TAG_H5,
    GUMBO_TAG_H6,     GUMBO_TAG_HEAD, GUMBO_TAG_HR,         GUMBO_TAG_I,    GUMBO_TAG_IMG,   GUMBO_TAG_LI,
    GUMBO_TAG_LISTING, GUMBO_TAG_MENU, GUMBO_TAG_META,      GUMBO_TAG_NOBR, GUMBO_TAG_OL,    GUMBO_TAG_P,
    GUMBO_TAG_PRE,    GUMBO_TAG_RUBY, GUMBO_TAG_S,          GUMBO_TAG_SMALL, GUMBO_TAG_SPAN, GUMBO_TAG_STRONG,
    GUMBO_TAG_STRIKE, GUMBO_TAG_SUB,  GUMBO_TAG_SUP,        GUMBO_TAG_TABLE, GUMBO_TAG_TT,   GUMBO_TAG_U,
    GUMBO_TAG_UL,     GUMBO_TAG_VAR,
});

// HTML names that steer gumbo's choice of insertion mode. It reads them on SVG
// and MathML elements too, and "<table><svg><select><desc><select><tr>" then
// makes it pop the whole stack and abort; such foreign elements mean nothing,
// so their start tags are left out.
constexpr TagSet MODE_TAGS = make_tag_set({
    GUMBO_TAG_SELECT, GUMBO_TAG_TABLE, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD,
    GUMBO_TAG_TFOOT, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_TEMPLATE, GUMBO_TAG_HEAD,
    GUMBO_TAG_BODY, GUMBO_TAG_FRAMESET, GUMBO_TAG_HTML,
});

constexpr TagSet TABLE_PART_TAGS = make_tag_set({
    GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR,
    GUMBO_TAG_TD, GUMBO_TAG_TH,
});

// Table tags that end a select opened in a table; a column group does not.
constexpr TagSet ENDS_SELECT_IN_TABLE_TAGS = make_tag_set({
    GUMBO_TAG_CAPTION, GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR,
    GUMBO_TAG_TD, GUMBO_TAG_TH,
});

constexpr TagSet SELECT_CONTENT_TAGS = make_tag_set({
    GUMBO_TAG_OPTION, GUMBO_TAG_OPTGROUP, GUMBO_TAG_SCRIPT, GUMBO_TAG_TEMPLATE,
});

constexpr TagSet TABLE_SECTION_TAGS = make_tag_set({GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT});

// gumbo 0.10.1 has no nesting limit of its own, and its scope checks walk the
// whole stack of open elements, so deep nesting costs quadratic time. This
// scan follows the tree builder's main rules for opening and closing elements
// and leaves out the start tags (and their end tags) that would nest deeper
// than the limit; their content joins the element at the limit. Real pages
// stay far below it. The rules are a close approximation only: crafted
// misnesting can still go deeper, which costs time but no crash: the tree is
// freed in one piece, not level by level.
class NestingLimiter {
public:
    static constexpr std::size_t max_depth = 400;
    // The parser reopens every listed formatting element that was closed
    // implicitly, so a long list nests deep in a few bytes; further
    // formatting start tags are left out.
    static constexpr std::size_t max_formatting = 32;
    // The parser compares every attribute of a tag with all before it, so a
    // tag of a million attributes takes minutes; real tags have a handful,
    // and the rest are left out.
    static constexpr std::size_t max_attributes = 64;

    explicit NestingLimiter(std::string_view html)
        : html_(html), open_counts_(KNOWN_TAG_COUNT), cut_counts_(KNOWN_TAG_COUNT) {}

    std::string run() {
        std::size_t pos = 0;
        while (pos != std::string_view::npos) {
            pos = next_markup(pos);
        }
        if (copied_ == 0) {
            return std::string(html_);
        }
        out_.append(html_.substr(copied_));
        return std::move(out_);
    }

private:
    enum class Ns : unsigned char { html, svg, math };
    struct Open {
        TagId id;
        Ns ns;

        bool is_html() const { return ns == Ns::html; }
    };
    struct Tag {
        std::size_t start;  // the '<'
        std::size_t end;    // just past the '>'
        std::string_view name;
        std::string_view attributes;
        TagId id;
        bool self_closing;
        // Where the attributes beyond max_attributes begin, if there are any.
        std::size_t excess_attributes = std::string_view::npos;
    };
    // An entry of the parser's list of active formatting elements, or a
    // marker (no id) that hides the entries before it.
    struct Formatting {
        std::optional<TagId> id;
        std::string_view attributes;
    };
    enum class Scope { none, normal, button, list_item, table };

    std::string_view html_;
    std::vector<Open> stack_;
    std::vector<std::size_t> open_counts_;
    // Start tags left out, innermost last, so that their end tags go too.
    std::vector<TagId> cut_;
    std::vector<std::size_t> cut_counts_;
    std::vector<Formatting> formatting_;
    std::unordered_map<std::string, TagId> other_names_;
    std::string out_;
    std::size_t copied_ = 0;

    // Handles the markup at the next '<' from pos; npos once the rest of the
    // text cannot open or close anything.
    std::size_t next_markup(std::size_t pos) {
        const std::size_t lt = html_.find('<', pos);
        if (lt == std::string_view::npos || lt + 1 >= html_.size()) {
            return std::string_view::npos;
        }
        const char c = html_[lt + 1];
        if (is_ascii_alpha(c)) {
            const std::optional<Tag> tag = read_tag(lt, lt + 1);
            if (!tag) {
                return std::string_view::npos;
            }
            const std::size_t next = start_tag(*tag);
            drop_excess_attributes(*tag);
            return next;
        }
        if (c == '/') {
            if (lt + 2 < html_.size() && is_ascii_alpha(html_[lt + 2])) {
                const std::optional<Tag> tag = read_tag(lt, lt + 2);
                if (!tag) {
                    return std::string_view::npos;
                }
                end_tag(*tag);
                drop_excess_attributes(*tag);
                return tag->end;
            }
            return skip_past(">", lt + 2);
        }
        if (c == '!') {
            const std::string_view rest = html_.substr(lt + 2);
            if (rest.starts_with("--")) {
                return skip_past("-->", lt + 2);
            }
            if (current_is_foreign() && rest.starts_with("[CDATA[")) {
                return skip_past("]]>", lt + 9);
            }
            return skip_past(">", lt + 2);
        }
        if (c == '?') {
            return skip_past(">", lt + 2);
        }
        return lt + 1;
    }

    std::size_t skip_past(std::string_view needle, std::size_t from) const {
        const std::size_t found = html_.find(needle, from);
        return found == std::string_view::npos ? found : found + needle.size();
    }

    // Reads the name and skips the attributes; nothing when the text ends
    // inside the tag, which the parser then drops.
    std::optional<Tag> read_tag(std::size_t start, std::size_t name_start) {
        std::size_t i = name_start;
        while (i < html_.size() && !is_ascii_space(html_[i]) && html_[i] != '/' && html_[i] != '>') {
            ++i;
        }
        Tag tag{start, 0, html_.substr(name_start, i - name_start), {}, 0, false};
        std::size_t attribute_count = 0;
        tag.id = id_of(tag.name);
        const std::size_t attributes_start = i;
        const auto finish = [&](std::size_t close) {
            std::string_view attributes = html_.substr(attributes_start, close - attributes_start);
            while (!attributes.empty() && is_ascii_space(attributes.back())) {
                attributes.remove_suffix(1);
            }
            tag.attributes = attributes;
            tag.end = html_[close] == '/' ? close + 2 : close + 1;
            tag.self_closing = html_[close] == '/';
            return tag;
        };
        while (true) {
            while (i < html_.size() && is_ascii_space(html_[i])) {
                ++i;
            }
            if (i >= html_.size()) {
                return std::nullopt;
            }
            if (html_[i] == '>') {
                return finish(i);
            }
            if (html_[i] == '/') {
                if (i + 1 < html_.size() && html_[i + 1] == '>') {
                    return finish(i);
                }
                ++i;
                continue;
            }
            // An attribute name; its first character may be '='.
            if (++attribute_count == max_attributes + 1) {
                tag.excess_attributes = i;
            }
            ++i;
            while (i < html_.size() && !is_ascii_space(html_[i]) && html_[i] != '/' && html_[i] != '>' &&
                   html_[i] != '=') {
                ++i;
            }
            while (i < html_.size() && is_ascii_space(html_[i])) {
                ++i;
            }
            if (i >= html_.size() || html_[i] != '=') {
                continue;
            }
            ++i;
            while (i < html_.size() && is_ascii_space(html_[i])) {
                ++i;
            }
            if (i >= html_.size()) {
                return std::nullopt;
            }
            if (html_[i] == '"' || html_[i] == '\'') {
                const std::size_t close = html_.find(html_[i], i + 1);
                if (close == std::string_view::npos) {
                    return std::nullopt;
                }
                i = close + 1;
            } else {
                while (i < html_.size() && !is_ascii_space(html_[i]) && html_[i] != '>') {
                    ++i;
                }
            }
        }
    }

    TagId id_of(std::string_view name) {
        std::string lower = text::ascii_lowercase(name);
        const GumboTag tag = gumbo_tagn_enum(lower.data(), static_cast<unsigned int>(lower.size()));
        if (tag != GUMBO_TAG_UNKNOWN) {
            return tag_id(tag);
        }
        const auto [it, added] = other_names_.try_emplace(std::move(lower), open_counts_.size());
        if (added) {
            open_counts_.push_back(0);
            cut_counts_.push_back(0);
        }
        return it->second;
    }

    static bool is_special(const Open& open) {
        switch (open.ns) {
        case Ns::svg:
            return contains(SVG_BOUNDARY_TAGS, open.id);
        case Ns::math:
            return contains(MATHML_BOUNDARY_TAGS, open.id);
        default:
            return contains(SPECIAL_TAGS, open.id);
        }
    }

    static bool holds_html(const Open& open) {
        return open.is_html() || (is_special(open) && open.id != tag_id(GUMBO_TAG_ANNOTATION_XML));
    }

    bool current_is_foreign() const {
        return !stack_.empty() && !stack_.back().is_html();
    }

    // Start tags follow the HTML rules again in the SVG and MathML elements
    // that hold HTML; end tags and CDATA do not, or such an element would
    // never be closed.
    bool start_tags_foreign() const {
        return current_is_foreign() && !holds_html(stack_.back());
    }

    static bool bounds_scope(const Open& open, Scope scope) {
        if (scope == Scope::none) {
            return false;
        }
        if (!open.is_html()) {
            return scope != Scope::table && is_special(open);
        }
        if (scope == Scope::table) {
            return contains(TABLE_SCOPE_TAGS, open.id);
        }
        return contains(SCOPE_TAGS, open.id) ||
               (scope == Scope::button && open.id == tag_id(GUMBO_TAG_BUTTON)) ||
               (scope == Scope::list_item &&
                (open.id == tag_id(GUMBO_TAG_OL) || open.id == tag_id(GUMBO_TAG_UL)));
    }

    // Position on the stack of the innermost open HTML element that `wanted`
    // accepts, if no scope boundary lies above it.
    template <typename Wanted>
    std::optional<std::size_t> find_in_scope(Wanted wanted, Scope scope) const {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i].is_html() && wanted(stack_[i].id)) {
                return i;
            }
            if (bounds_scope(stack_[i], scope)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<std::size_t> find_in_scope(TagId id, Scope scope) const {
        if (open_counts_[id] == 0) {
            return std::nullopt;
        }
        return find_in_scope([id](TagId open) { return open == id; }, scope);
    }

    // The select the parser is in, if the current element is one or an
    // option inside one.
    std::optional<std::size_t> open_select() const {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            const Open& open = stack_[i];
            if (!open.is_html()) {
                return std::nullopt;
            }
            if (open.id == tag_id(GUMBO_TAG_SELECT)) {
                return i;
            }
            if (open.id != tag_id(GUMBO_TAG_OPTION) && open.id != tag_id(GUMBO_TAG_OPTGROUP)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Whether the element at `index` was opened while the parser was in a
    // table, which makes table tags end a select. SVG and MathML elements
    // leave the parser's mode as it was, so a table below them counts.
    bool in_table_context(std::size_t index) const {
        for (std::size_t i = index; i-- > 0;) {
            const Open& open = stack_[i];
            if (!open.is_html()) {
                continue;
            }
            if (open.id == tag_id(GUMBO_TAG_TEMPLATE)) {
                return false;
            }
            if (open.id == tag_id(GUMBO_TAG_TABLE) || contains(TABLE_PART_TAGS, open.id)) {
                return true;
            }
        }
        return false;
    }

    void push(TagId id, Ns ns) {
        stack_.push_back({id, ns});
        ++open_counts_[id];
        if (ns == Ns::html && contains(MARKER_TAGS, id)) {
            formatting_.push_back({std::nullopt, {}});
        }
    }

    // Closing a real element closes whatever was cut off inside it.
    void forget_cut() {
        for (const TagId id : cut_) {
            --cut_counts_[id];
        }
        cut_.clear();
    }

    void pop_to(std::optional<std::size_t> index) {
        if (!index) {
            return;
        }
        bool marker_popped = false;
        while (stack_.size() > *index) {
            const Open open = stack_.back();
            --open_counts_[open.id];
            stack_.pop_back();
            marker_popped = marker_popped || (open.is_html() && contains(MARKER_TAGS, open.id));
        }
        // Like the parser, one step clears one marker, even when it closes a
        // cell inside a template too.
        if (marker_popped) {
            while (!formatting_.empty() && formatting_.back().id) {
                formatting_.pop_back();
            }
            if (!formatting_.empty()) {
                formatting_.pop_back();
            }
        }
        forget_cut();
    }

    void pop_while(auto condition) {
        std::optional<std::size_t> index;
        for (std::size_t i = stack_.size(); i-- > 0 && condition(stack_[i]);) {
            index = i;
        }
        pop_to(index);
    }

    // Keeps a tag's first attributes and its end; a tag left out as a whole
    // is gone already.
    void drop_excess_attributes(const Tag& tag) {
        if (tag.excess_attributes == std::string_view::npos || copied_ > tag.start) {
            return;
        }
        out_.append(html_.substr(copied_, tag.excess_attributes - copied_));
        copied_ = tag.end - (tag.self_closing ? 2 : 1);
    }

    void leave_out(const Tag& tag) {
        out_.append(html_.substr(copied_, tag.start - copied_));
        copied_ = tag.end;
        // A '<' before the tag would join the text after it into new
        // markup: "<<th>select>" must not become "<select>".
        if (!out_.empty() && out_.back() == '<') {
            out_.push_back(' ');
        }
    }

    // False when the start tag was left out.
    bool open_element(const Tag& tag, Ns ns) {
        if (tag.self_closing && ns != Ns::html) {
            return true;
        }
        if (stack_.size() < max_depth) {
            push(tag.id, ns);
            return true;
        }
        leave_out(tag);
        cut_.push_back(tag.id);
        ++cut_counts_[tag.id];
        return false;
    }

    // Entries after the last marker, innermost first, until `visit` says stop.
    template <typename Visit>
    void visit_formatting(Visit visit) const {
        for (std::size_t i = formatting_.size(); i-- > 0 && formatting_[i].id;) {
            if (!visit(i)) {
                return;
            }
        }
    }

    std::optional<std::size_t> last_formatting(TagId id) const {
        std::optional<std::size_t> found;
        visit_formatting([&](std::size_t i) {
            if (*formatting_[i].id == id) {
                found = i;
            }
            return !found;
        });
        return found;
    }

    void open_formatting(const Tag& tag) {
        std::size_t listed = 0;
        std::size_t same = 0;
        std::size_t earliest_same = 0;
        visit_formatting([&](std::size_t i) {
            ++listed;
            if (*formatting_[i].id == tag.id && formatting_[i].attributes == tag.attributes) {
                ++same;
                earliest_same = i;
            }
            return true;
        });
        // Links are exempt: a new one always ends the listed one.
        if (listed >= max_formatting && same < 3 && tag.id != tag_id(GUMBO_TAG_A)) {
            leave_out(tag);
            return;
        }
        if (!open_element(tag, Ns::html)) {
            return;
        }
        // The parser keeps at most three equal entries.
        if (same >= 3) {
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(earliest_same));
        }
        formatting_.push_back({tag.id, tag.attributes});
    }

    // Returns where scanning goes on.
    std::size_t start_tag(const Tag& tag) {
        const TagId id = tag.id;
        if (start_tags_foreign()) {
            if (!contains(BREAKOUT_TAGS, id)) {
                const Open& current = stack_.back();
                if (contains(MODE_TAGS, id)) {
                    leave_out(tag);
                } else if (current.id == tag_id(GUMBO_TAG_ANNOTATION_XML) && id == tag_id(GUMBO_TAG_SVG)) {
                    open_element(tag, Ns::svg);
                } else {
                    open_element(tag, current.ns);
                }
                return tag.end;
            }
            pop_while([](const Open& open) { return !holds_html(open); });
        }
        if (const std::optional<std::size_t> select = open_select()) {
            // In a select the parser takes options and little else.
            if (id == tag_id(GUMBO_TAG_SELECT)) {
                pop_to(select);
                return tag.end;
            }
            if (id == tag_id(GUMBO_TAG_INPUT) || id == tag_id(GUMBO_TAG_KEYGEN) || id == tag_id(GUMBO_TAG_TEXTAREA) ||
                (contains(ENDS_SELECT_IN_TABLE_TAGS, id) && in_table_context(*select))) {
                pop_to(select);
            } else if (!contains(SELECT_CONTENT_TAGS, id)) {
                return tag.end;
            }
        }
        if (id == tag_id(GUMBO_TAG_SVG) || id == tag_id(GUMBO_TAG_MATH)) {
            open_element(tag, id == tag_id(GUMBO_TAG_SVG) ? Ns::svg : Ns::math);
            return tag.end;
        }
        if (contains(MERGED_TAGS, id) || contains(VOID_TAGS, id)) {
            return tag.end;
        }
        if (contains(RAW_TEXT_TAGS, id)) {
            return end_of_raw_text(tag);
        }
        if (id == tag_id(GUMBO_TAG_PLAINTEXT)) {
            return std::string_view::npos;
        }
        if (contains(TABLE_PART_TAGS, id)) {
            open_table_part(tag);
            return tag.end;
        }
        if (id == tag_id(GUMBO_TAG_LI)) {
            close_list_item([](TagId open) { return open == tag_id(GUMBO_TAG_LI); });
        } else if (id == tag_id(GUMBO_TAG_DD) || id == tag_id(GUMBO_TAG_DT)) {
            close_list_item(
                [](TagId open) { return open == tag_id(GUMBO_TAG_DD) || open == tag_id(GUMBO_TAG_DT); });
        }
        if (id == tag_id(GUMBO_TAG_TABLE)) {
            // The parser stays in table mode while it moves misplaced content
            // in front of the table, so a table there ends the outer one; in
            // a cell or caption it nests.
            const std::optional<std::size_t> context = find_in_scope(
                [](TagId open) { return open == tag_id(GUMBO_TAG_TABLE) || contains(TABLE_PART_TAGS, open); },
                Scope::table);
            if (context && stack_[*context].id != tag_id(GUMBO_TAG_TD) && stack_[*context].id != tag_id(GUMBO_TAG_TH) &&
                stack_[*context].id != tag_id(GUMBO_TAG_CAPTION)) {
                pop_to(find_in_scope(id, Scope::table));
            }
        }
        if (contains(CLOSES_P_TAGS, id)) {
            pop_to(find_in_scope(tag_id(GUMBO_TAG_P), Scope::button));
        }
        if (contains(HEADING_TAGS, id) && !stack_.empty() && contains(HEADING_TAGS, stack_.back().id)) {
            pop_to(stack_.size() - 1);
        }
        if (id == tag_id(GUMBO_TAG_A) || id == tag_id(GUMBO_TAG_NOBR)) {
            close_formatting(id);
        }
        if (contains(FORMATTING_TAGS, id)) {
            open_formatting(tag);
            return tag.end;
        }
        if (id == tag_id(GUMBO_TAG_BUTTON)) {
            pop_to(find_in_scope(id, Scope::normal));
        } else if ((id == tag_id(GUMBO_TAG_OPTION) || id == tag_id(GUMBO_TAG_OPTGROUP)) && !stack_.empty() &&
                   stack_.back().id == tag_id(GUMBO_TAG_OPTION)) {
            pop_to(stack_.size() - 1);
        }
        open_element(tag, Ns::html);
        return tag.end;
    }

    // Where the element's text ends: at its end tag, which the caller reads
    // as markup again.
    std::size_t end_of_raw_text(const Tag& tag) const {
        for (std::size_t pos = html_.find("</", tag.end); pos != std::string_view::npos;
             pos = html_.find("</", pos + 2)) {
            const std::size_t after = pos + 2 + tag.name.size();
            if (after < html_.size() && text::equals_ignoring_ascii_case(html_.substr(pos + 2, tag.name.size()), tag.name) &&
                (is_ascii_space(html_[after]) || html_[after] == '/' || html_[after] == '>')) {
                return pos;
            }
        }
        return std::string_view::npos;
    }

    void open_table_part(const Tag& tag) {
        const std::optional<std::size_t> context = find_in_scope(
            [](TagId open) { return open == tag_id(GUMBO_TAG_TABLE) || open == tag_id(GUMBO_TAG_TEMPLATE); },
            Scope::table);
        // Outside a table the parser ignores these.
        if (!context) {
            return;
        }
        if (stack_[*context].id == tag_id(GUMBO_TAG_TEMPLATE)) {
            open_element(tag, Ns::html);
            return;
        }
        const TagId id = tag.id;
        const bool cell = id == tag_id(GUMBO_TAG_TD) || id == tag_id(GUMBO_TAG_TH);
        const bool row = id == tag_id(GUMBO_TAG_TR);
        pop_while([cell, row](const Open& open) {
            const bool stop = open.id == tag_id(GUMBO_TAG_TABLE) || contains(TABLE_SCOPE_TAGS, open.id) ||
                              ((cell || row) && contains(TABLE_SECTION_TAGS, open.id)) ||
                              (cell && open.id == tag_id(GUMBO_TAG_TR));
            return !stop;
        });
        // Rows and cells get the sections and rows the parser puts around them.
        if ((cell || row) && stack_.back().id == tag_id(GUMBO_TAG_TABLE)) {
            push(tag_id(GUMBO_TAG_TBODY), Ns::html);
        }
        if (cell && contains(TABLE_SECTION_TAGS, stack_.back().id)) {
            push(tag_id(GUMBO_TAG_TR), Ns::html);
        }
        open_element(tag, Ns::html);
    }

    void close_list_item(auto is_item) {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            const Open& open = stack_[i];
            if (open.is_html() && is_item(open.id)) {
                pop_to(i);
                return;
            }
            if (is_special(open) && open.id != tag_id(GUMBO_TAG_ADDRESS) && open.id != tag_id(GUMBO_TAG_DIV) &&
                open.id != tag_id(GUMBO_TAG_P)) {
                return;
            }
        }
    }

    // The parser's rearrangement of misnested formatting elements, as far as
    // depth and the list go: with a block inside, the element leaves the
    // stack and a copy of it inside the block stays listed. Unlisted, the
    // parser may or may not close it; keeping it open errs on the deep side.
    void close_formatting(TagId id) {
        const std::optional<std::size_t> entry = last_formatting(id);
        if (!entry) {
            return;
        }
        const auto unlist = [this, entry] {
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(*entry));
        };
        if (open_counts_[id] == 0) {
            unlist();
            return;
        }
        bool block_inside = false;
        for (std::size_t i = stack_.size(); i-- > 0;) {
            const Open& open = stack_[i];
            if (open.is_html() && open.id == id) {
                if (block_inside) {
                    --open_counts_[id];
                    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(i));
                    forget_cut();
                } else {
                    unlist();
                    pop_to(i);
                }
                return;
            }
            if (bounds_scope(open, Scope::normal)) {
                return;
            }
            block_inside = block_inside || is_special(open);
        }
    }

    void end_tag(const Tag& tag) {
        const TagId id = tag.id;
        if (cut_counts_[id] > 0) {
            leave_out(tag);
            while (cut_.back() != id) {
                --cut_counts_[cut_.back()];
                cut_.pop_back();
            }
            --cut_counts_[id];
            cut_.pop_back();
            return;
        }
        // gumbo matches an end tag with SVG and MathML elements by its whole
        // text, so "</svg >" or "</svg/>" closes none of them.
        const bool bare = tag.end == tag.start + tag.name.size() + 3;
        if (current_is_foreign() && bare) {
            for (std::size_t i = stack_.size(); i-- > 0 && !stack_[i].is_html();) {
                if (stack_[i].id == id) {
                    pop_to(i);
                    return;
                }
            }
        }
        if (const std::optional<std::size_t> select = open_select()) {
            if (contains(ENDS_SELECT_IN_TABLE_TAGS, id) && in_table_context(*select) &&
                find_in_scope(id, Scope::table)) {
                pop_to(select);
            } else if (!contains(SELECT_CONTENT_TAGS, id) && id != tag_id(GUMBO_TAG_SELECT)) {
                return;
            }
        }
        if (id == tag_id(GUMBO_TAG_TEMPLATE)) {
            pop_to(find_in_scope(id, Scope::none));
        } else if (id == tag_id(GUMBO_TAG_P)) {
            pop_to(find_in_scope(id, Scope::button));
        } else if (id == tag_id(GUMBO_TAG_LI)) {
            pop_to(find_in_scope(id, Scope::list_item));
        } else if (contains(HEADING_TAGS, id)) {
            pop_to(find_in_scope([](TagId open) { return contains(HEADING_TAGS, open); }, Scope::normal));
        } else if (contains(TABLE_PART_TAGS, id) || id == tag_id(GUMBO_TAG_TABLE)) {
            pop_to(find_in_scope(id, Scope::table));
        } else if (contains(FORMATTING_TAGS, id)) {
            close_formatting(id);
        } else if (contains(SPECIAL_TAGS, id)) {
            pop_to(find_in_scope(id, Scope::normal));
        } else if (open_counts_[id] > 0) {
            for (std::size_t i = stack_.size(); i-- > 0;) {
                if (stack_[i].is_html() && stack_[i].id == id) {
                    pop_to(i);
                    return;
                }
                if (is_special(stack_[i])) {
                    return;
                }
            }
        }
    }
};

}  // namespace

std::string limit_nesting(std::string_view html) {
    return NestingLimiter(html).run();
}

}  // namespace tevlo::news::html
