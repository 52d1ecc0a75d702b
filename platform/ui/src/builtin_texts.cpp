/*
 * Turns a text's enum value and a language tag into a fixed string by scanning a constant table
 * with one row per language. The overloads taking an element only gather those two inputs from its
 * properties and end in the same lookup. An element keeps its name as a number one above the enum
 * value, so the setter and the reader must agree on that offset. The views returned point at
 * string literals and stay valid for the whole run.
 */
#include "builtin_texts.hpp"

#include <array>

#include "orv/base/ascii.hpp"
#include "orv/ui/element.hpp"

namespace orv_ui {
namespace {

// The enumerator after the last text, so its value is the length of a row. A row given fewer texts
// still compiles, with empty views at its end.
constexpr std::size_t kCount = std::size_t(BuiltinText::count_);

struct Catalogue {
  std::string_view language;  // the primary language subtag
  // A text's enum value is its place here: `back` is 3, which reads "Zurück" in the German row.
  std::array<std::string_view, kCount> texts;  // in `BuiltinText` order
};

// English first: it is every other language's fallback. Key names are the
// ones the language's keyboards and menus use; Japanese, Chinese and Arabic
// menus write them in English.
constexpr Catalogue kCatalogues[] = {
    {"en", {"select a date", "Open Navigation", "Close Navigation", "Back",
            "Add Tab", "Close Tab", "See More", "Expand", "Collapse",
            "Ctrl", "Shift", "Alt", "Backspace", "Tab", "Enter", "Esc", "Space", "PgUp", "PgDn", "End", "Home",
            "Left", "Up", "Right", "Down", "Ins", "Del"}},
    {"fr", {"sélectionner une date", "Ouvrir la navigation", "Fermer la navigation", "Retour",
            "Ajouter un onglet", "Fermer l’onglet", "Voir plus", "Développer", "Réduire",
            "Ctrl", "Maj", "Alt", "Retour arrière", "Tab", "Entrée", "Échap", "Espace", "Pg préc", "Pg suiv", "Fin",
            "Origine", "Gauche", "Haut", "Droite", "Bas", "Inser", "Suppr"}},
    {"es", {"seleccionar una fecha", "Abrir navegación", "Cerrar navegación", "Atrás",
            "Agregar pestaña", "Cerrar pestaña", "Ver más", "Expandir", "Contraer",
            "Ctrl", "Mayús", "Alt", "Retroceso", "Tab", "Entrar", "Esc", "Espacio", "RePág", "AvPág", "Fin",
            "Inicio", "Izquierda", "Arriba", "Derecha", "Abajo", "Insert", "Supr"}},
    {"de", {"Datum auswählen", "Navigation öffnen", "Navigation schließen", "Zurück",
            "Registerkarte hinzufügen", "Registerkarte schließen", "Mehr anzeigen", "Erweitern", "Reduzieren",
            "Strg", "Umschalt", "Alt", "Rücktaste", "Tab", "Eingabe", "Esc", "Leertaste", "Bild auf", "Bild ab",
            "Ende", "Pos1", "Nach-links", "Nach-oben", "Nach-rechts", "Nach-unten", "Einfg", "Entf"}},
    {"ja", {"日付の選択", "ナビゲーションを開く", "ナビゲーションを閉じる", "戻る",
            "タブを追加", "タブを閉じる", "もっと見る", "展開", "折りたたむ",
            "Ctrl", "Shift", "Alt", "Backspace", "Tab", "Enter", "Esc", "Space", "PgUp", "PgDn", "End", "Home",
            "Left", "Up", "Right", "Down", "Ins", "Del"}},
    {"zh", {"选择日期", "打开导航", "关闭导航", "返回",
            "添加标签页", "关闭标签页", "查看更多", "展开", "折叠",
            "Ctrl", "Shift", "Alt", "Backspace", "Tab", "Enter", "Esc", "Space", "PgUp", "PgDn", "End", "Home",
            "Left", "Up", "Right", "Down", "Ins", "Del"}},
    {"ar", {"تحديد تاريخ", "فتح التنقل", "إغلاق التنقل", "رجوع",
            "إضافة علامة تبويب", "إغلاق علامة التبويب", "رؤية المزيد", "توسيع", "طي",
            "Ctrl", "Shift", "Alt", "Backspace", "Tab", "Enter", "Esc", "Space", "PgUp", "PgDn", "End", "Home",
            "Left", "Up", "Right", "Down", "Ins", "Del"}},
};

// "de" of "de-AT", "zh" of "zh_Hans", in lower case.
bool has_primary_tag(std::string_view tag, std::string_view primary) {
  // Without a separator this is `npos`, and `substr` then takes the whole tag.
  const std::size_t end = tag.find_first_of("-_");
  return orv::ascii::equals_ignoring_case(tag.substr(0, end), primary);
}

}  // namespace

std::string_view builtin_text(BuiltinText text, std::string_view language) {
  const std::size_t index = std::size_t(text);
  // `count_` or a value past it would read beyond the row.
  if (index >= kCount) return {};
  for (const Catalogue& c : kCatalogues)
    if (has_primary_tag(language, c.language)) return c.texts[index];
  // An empty tag, or one such as "it", matches no row and ends here.
  return kCatalogues[0].texts[index];
}

std::string_view builtin_text(BuiltinText text, const Element& e) {
  return builtin_text(text, e.get_string(Prop::language));
}

std::string_view builtin_name_of(const Element& e) {
  const std::int64_t id = e.get_int(Prop::builtin_name);
  // Checked at full width before the cast to the 8-bit enum: 257 would otherwise wrap round to 0
  // and read as `select_a_date`.
  if (id <= 0 || id > std::int64_t(kCount)) return {};
  return builtin_text(BuiltinText(id - 1), e);
}

// Shifted by one so that the first text, whose value is 0, differs from the 0 that reads as no
// name.
void set_builtin_name(Element& e, BuiltinText text) { e.set(Prop::builtin_name, std::int64_t(text) + 1); }

}  // namespace orv_ui
