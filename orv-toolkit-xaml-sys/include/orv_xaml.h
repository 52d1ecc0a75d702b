/*
 * orv_xaml.h — the flat C interface between the backend and the native shim.
 *
 * Usable from C (C11) and C++. Everything the backend asks of the native side
 * goes through the functions declared here: element handles are opaque,
 * texts are NUL-terminated UTF-8 (null reads as ""), booleans are i32
 * (non-zero is true), colours are packed 0xAARRGGBB, and callbacks take the
 * caller's 64-bit context word first — except list and drag-and-drop
 * callbacks, which take the element handle first, and the process-wide
 * handlers, which carry no context word at all.
 *
 * Texts and buffers the shim returns are allocated with malloc; the caller
 * releases them with free (or orv_xaml_c_string_free).
 *
 * Every entry is listed once, in ORV_XAML_ENTRIES below, together with the
 * value it returns when its body fails. The declarations, the stub build and
 * the recording fake are all expanded from that one list, so they cannot drift
 * apart. Where callers spell an entry or its arguments differently, see
 * INTERFACE-NOTES.md next to this header.
 */
#ifndef ORV_XAML_H
#define ORV_XAML_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- handles */

/* A native element. The record behind it is two machine words (a counted
 * reference to the element, the explicit-name mark); only
 * orv_xaml_destroy_element frees it. Lists and trees are elements too. */
typedef struct ElementHandle ElementHandle;

/* The main window and secondary windows. Both records begin with the native
 * window handle; window operations that accept either take a void*. */
typedef struct OrvHostWindow OrvHostWindow;
/* The type stays incomplete here, so callers can hold only a pointer to it and cannot build or
   copy the record. orv_xaml_window_new2 returns it and orv_xaml_window_destroy takes it back,
   while the main window goes through orv_xaml_destroy_main_window, which needs no handle. Once
   passed as void* the two window types look the same to the compiler; orv_xaml_toolbar_insert, for
   one, carries a separate is_secondary argument. */
typedef struct OrvWindow2 OrvWindow2;

/* ---------------------------------------------------------------- records */

/* Chrome of a new window; a null pointer means mode 0, no backdrop, shadow 1,
 * resizable 1, placement 0. */
typedef struct OrvXamlChrome {
  /* C callers may initialise the record by position, so the field order is part of the contract:
     {0, 0, 0, 1, 1, 0, 0.0, 0.0} spells out the same chrome as a null pointer. A new field in the
     middle would shift each value after it without a compile error. */
  int32_t frame_mode;    /* title-bar style: 1 or 2 extend the frame, else 0 */
  /* This field decides whether a backdrop is asked for, and backdrop_type decides which one. A
     record with kind 0 and type 2 names the transient backdrop but does not ask for it. */
  int32_t backdrop_kind; /* 2 asks for a system backdrop */
  /* Values other than 1 and 2 select the main-window backdrop, so a zeroed field is a valid choice
     and not an error. */
  int32_t backdrop_type; /* 1 tabbed, 2 transient, else the main-window one */
  /* Zero differs from the null-pointer default of 1. A record cleared to zeros is therefore not a
     default window: it asks for shadow 0 and resizable 0. */
  uint32_t shadow;
  /* Set this to 1 to match the default; leaving it out of an initialiser gives 0, which also
     removes the maximise box from the caption. */
  uint32_t resizable;    /* 0: caption, system menu and minimise box only */
  /* With 0 or 1 the system or the centring decides the position, so x and y carry a meaning only
     with 2. Filling them in without setting this field has no stated effect. */
  uint32_t placement;    /* 0 system, 1 centred, 2 at (x, y) */
  /* Given in logical units as a double, so fractions are allowed, unlike the whole-number width
     and height that orv_xaml_window_new takes next to this record. */
  double x;              /* logical pixels */
  /* Uses the same units as x. Both belong to placement 2, so set the two together; an initialiser
     that stops after x leaves this at 0.0. */
  double y;
} OrvXamlChrome;

/* Animation of a property change: eased progress samples at evenly spaced
 * times. It animates only when duration_ms > 0, sample_count > 1 and samples
 * is not null. */
typedef struct OrvAnim {
  /* The delay takes no part in the test for animating: a record with a delay of 100 and a duration
     of 0 is still not an animation. */
  int32_t delay_ms;
  /* Must be above zero, together with the two sample conditions. {0, 200, 0, 0, 16, 0, samples}
     animates when samples is not null; the same record with a duration of 0 or a sample count of 1
     does not. */
  int32_t duration_ms;
  /* Unsigned, so the endless value is the largest one. Read as int32_t it would be -1, and a test
     for "greater than zero" would miss it. */
  uint32_t repeat;       /* 0xFFFFFFFF repeats forever */
  /* A flag held in a full 32-bit word, where non-zero is true. Narrowing it to bool would change
     the bytes that the native side reads. */
  uint32_t auto_reverse;
  /* Counts doubles, not bytes: 16 samples occupy 128 bytes. The type is signed, so zero and
     negative counts also fail the "more than one" condition and mean no animation. */
  int32_t sample_count;
  /* It is a named field, so a positional initialiser must give it a value. Skipping it would put
     the samples pointer into this 32-bit slot and leave samples null. */
  uint32_t reserved;     /* padding, keeps samples 8-aligned */
  /* Must point to at least sample_count doubles. A null pointer turns the animation off even when
     the duration and the count are positive. The pointer is const, so a caller can pass a shared
     read-only easing table. */
  const double* samples;
} OrvAnim;

/* Passed by value to orv_datetime_xaml_date_new and orv_datetime_xaml_date_set, so its size and
   field types are part of the calling convention and not just of a memory layout. It has no
   "unset" value of its own: an absent limit is expressed by has_minimum or has_maximum being 0
   beside it. */
typedef struct OrvCivilDate {
  /* Year, month, day is also the argument order of OrvXamlDateCallback, so dates read the same way
     in both directions. */
  int32_t year;
  /* January is 1, so a record cleared to zeros is not a date. A month taken from the C library's
     struct tm, which counts from 0, needs 1 added. */
  int32_t month; /* 1..12 */
  /* The range holds for the field alone; the type does not rule out a combination such as 31
     February. */
  int32_t day;   /* 1..31 */
} OrvCivilDate;

/* One monitor; lengths in logical units. Texts always end inside their
 * fields and are never cut inside a UTF-8 sequence. */
typedef struct OrvXamlMonitor {
  /* Origin first, then size, so the right edge is x + width. On Windows a monitor to the left of
     the primary one has a negative x, so a negative origin must not be read as a missing value. */
  double x, y, width, height;                     /* the monitor */
  /* The work area has its own origin, because a bar docked at the left or top moves it. With a bar
     48 units wide at the left of a monitor at x 0, work_x is 48 and work_width is 48 less than
     width. */
  double work_x, work_y, work_width, work_height; /* its work area */
  /* Belongs to this monitor alone. Monitors can differ in scale, so a factor read from one record
     must not be applied to lengths from another. */
  double scale;
  /* A 32-bit flag, non-zero for the primary monitor. Search for it instead of relying on the first
     record, since the interface promises no order. */
  uint32_t primary;
  /* Stored inside the record, so there is nothing to free. The 160 bytes include the terminating
     NUL, which leaves at most 159 bytes of text, and fewer characters where UTF-8 needs several
     bytes for one. */
  char device_id[160];
  /* Leaves at most 127 bytes of text before the NUL. Changing this length changes the size of the
     record, and with it the step from one element to the next in the array that orv_xaml_monitors
     fills. */
  char description[128];
} OrvXamlMonitor;

/* What orv_xaml_query_semantics reads back; the caller allocates it. The
 * texts are malloc'd (caller frees). Initial contents are the answer when
 * nothing can be read: zeros and nulls, checked/enabled/visible -1. */
typedef struct OrvXamlSemantics {
  /* orv_xaml_query_semantics has no return value, so its outcome is read from the record. Its
     failure kind is `none` and the runner does not touch the record, so the caller's preset of 0
     is what remains when the body fails at once. */
  int32_t valid;
  /* Signed here, while orv_xaml_semantics takes its role as uint32_t. Convert one of them before
     comparing the two, or the compiler may warn about mixed signedness. */
  int32_t role;
  /* Has the same type as the heading_level argument of orv_xaml_semantics. The preset 0 stays when
     nothing was read, so check valid before drawing a conclusion from it. */
  int32_t heading_level;
  /* Named padding: it takes the place where the compiler would otherwise put a hole before the
     first pointer. Positional initialisers have to count it. */
  int32_t reserved0;
  /* Must be null before the call. The caller frees the text afterwards, and a stale pointer left
     in place by a failed query would be freed as if the shim had allocated it. Freeing null is
     harmless. */
  char* name;
  /* Released by the caller on its own, like the other three texts; freeing name does not release
     this one. */
  char* status;
  /* Null when nothing was read, so test it before handing it to a string function such as strlen
     or strcmp. */
  char* automation_id;
  /* Last of the four owned pointers. Reusing the record for a second query without freeing and
     clearing them first would leak the earlier texts. */
  char* text;
  /* Tells whether value holds an answer. It is needed because 0.0 is both the preset and a
     possible real value, so value alone cannot show the difference. */
  int32_t has_value;
  /* Named padding between a 32-bit flag and a double, with the same role as reserved0. */
  int32_t reserved1;
  /* Read it only when has_value is non-zero; otherwise it still holds the caller's preset 0.0. */
  double value;
  /* Has three states: -1 means that nothing was read. A plain truth test would take -1 for
     checked, so compare with 0 or test for a value above 0. */
  int32_t checked;
  /* Preset to -1 like checked, so "not enabled" is exactly 0 and must not be concluded from a
     failed query. */
  int32_t enabled;
  /* Also preset to -1. A record cleared with memset alone would start at 0 here and report an
     unread element as hidden. */
  int32_t visible;
  /* Announces the four doubles below. Without it, a rectangle of zeros could be either an empty
     element or no answer. */
  int32_t has_bounds;
  /* Valid as a group when has_bounds is non-zero. Origin and size are stored, so the far corner is
     (x + width, y + height). */
  double x, y, width, height;
} OrvXamlSemantics;

/* What orv_xaml_query_element reads back, in four groups announced by the
 * result bits: 1 opacity; 2 translation; 4 frame; 8 background colour. */
typedef struct OrvXamlElementState {
  /* Valid only when bit 1 of the result is set. A result of 5 is 1 + 4, so opacity and the frame
     were read while the translation and the colour were not. A contained failure returns 0, which
     announces no group. */
  double opacity;
  /* Announced by bit 2 as a pair. A translation of (0, 0) is a normal answer, so test the bit and
     not the values. */
  double translate_x, translate_y;
  /* Announced by bit 4. This is the frame, kept apart from the translation above; the two are
     reported under different bits and may be present independently. */
  double x, y, width, height;
  /* Announced by bit 8. The colour comes as four doubles with alpha last, not as the packed word
     that orv_xaml_container_set_background takes, where alpha is in the top byte. */
  double red, green, blue, alpha;
} OrvXamlElementState;

/* Text metrics written by orv_xaml_measure_text. */
typedef struct OrvXamlTextMetrics {
  /* orv_xaml_measure_text returns 1 when its body fails, so its result must not be read as
     "non-zero means success". The runner does not zero this record on a failure either, so the
     caller should preset it if it reads the fields regardless. */
  double width, height;
  /* Zero can mean that there are no lines, so it is not by itself proof of a baseline at the top
     edge. */
  double baseline;   /* of the first line, 0 without lines */
  /* Measured on the letter "H" and not on the text passed in, so it depends on the font arguments
     and not on which letters the text has. */
  double cap_height; /* ink height of "H" */
  /* The ink box has its own origin because drawn glyphs need not fill the layout box: italic
     letters can reach past it and small ones leave space inside it. Do not derive it from width
     and height. */
  double ink_left, ink_top, ink_width, ink_height;
} OrvXamlTextMetrics;

/* One realised cell of a virtual list, as orv_winui_list_cells_visible writes
 * it. The backend presets its array to {null, -1, 0, 0, 0}. */
typedef struct OrvWinuiVisibleCell {
  /* Preset to null by the backend, which marks a slot that was not written. The handle is an
     ordinary element handle, as OrvWinuiListPrepareCallback also receives it. */
  ElementHandle* cell;
  /* The preset is -1 and not 0, so an untouched slot cannot be mistaken for row 0. */
  int32_t row;
  /* Named padding before the 64-bit generation. It carries no data, but positional initialisers
     have to include it. */
  uint32_t reserved0;
  /* orv_winui_list_cell_set_height takes a generation of the same type beside the cell handle.
     Keep all 64 bits when storing it; narrowing it could make two different generations compare
     equal. */
  uint64_t generation;
  /* A double in the same form as the width argument of orv_winui_list_cell_set_height, so it can
     be passed on without conversion. */
  double width;
  /* A 32-bit flag with 0 as its preset, so a slot that was never written reads as not visible. */
  int32_t visible;
  /* Fills the record up to a multiple of 8, which the pointer and the 64-bit fields need when
     records stand in an array. orv_winui_list_cells_visible writes such an array, bounded by its
     capacity argument. */
  uint32_t reserved1;
} OrvWinuiVisibleCell;

/* Accent colours installed before the first window; alpha is ignored. */
typedef struct OrvXamlAccentPalette {
  /* Packed 0xAARRGGBB. Since alpha is ignored, 0xFF336699 and 0x00336699 install the same accent,
     so a palette with zero alpha is not transparent. */
  uint32_t accent;
  /* Three separate shades follow the accent in memory. They are supplied by the caller as finished
     colours, so changing accent alone leaves these as they were. */
  uint32_t light1, light2, light3;
  /* The same arrangement for the dark side. The seven words have no count or version field, so the
     number and order of the shades are fixed by this declaration. */
  uint32_t dark1, dark2, dark3;
} OrvXamlAccentPalette;

/* -------------------------------------------------------------- callbacks */

/* Per-element callbacks: context word first. */
typedef void (*OrvXamlCallback)(uint64_t ctx);
/* One signature with several meanings: orv_xaml_toggle_new takes it as on_toggle,
   orv_picker_xaml_new as on_select and orv_xaml_enable_focus as on_focus. The entry it was
   registered with decides what value stands for, so a handler shared between them must tell the
   cases apart by ctx. */
typedef void (*OrvXamlIntCallback)(uint64_t ctx, int32_t value);
/* The text is passed in as const and is not one of the texts returned for the caller to free, so
   the handler must not free it. A handler that needs it later should copy it.
   orv_xaml_set_trace_handler and orv_xaml_label_link_handler use this type too, although they take
   no ctx when the handler is installed. */
typedef void (*OrvXamlTextCallback)(uint64_t ctx, const char* text);
/* The position is a double, as in orv_xaml_slider_new and orv_xaml_slider_set_value, followed by a
   separate 32-bit word. C converts silently between the two types, so swapped arguments would
   compile and lose the fraction. */
typedef void (*OrvXamlSliderCallback)(uint64_t ctx, double value, int32_t final_value);
/* The components come in the order that orv_colorpicker_xaml_set_color takes them, so a handler
   can pass them back unchanged. Entries with a packed uint32_t colour need a conversion that moves
   alpha from last place to the top byte. */
typedef void (*OrvXamlColorCallback)(uint64_t ctx, double red, double green, double blue,
                                     double alpha);
/* Gives three integers and not an OrvCivilDate. To pass the date on to orv_datetime_xaml_date_set,
   build {year, month, day} from them in the same order. */
typedef void (*OrvXamlDateCallback)(uint64_t ctx, int32_t year, int32_t month, int32_t day);
/* The count is 64 bits wide, as in orv_datetime_xaml_time_new and orv_datetime_xaml_time_set.
   Declaring the handler with a 32-bit parameter would not match this pointer type. */
typedef void (*OrvXamlTimeCallback)(uint64_t ctx, int64_t seconds);
/* The offsets are unsigned, while orv_xaml_text_field_select takes signed ones. Compare them
   before subtracting: for start 5 and end 2, end - start wraps to 4294967293. */
typedef void (*OrvXamlSelectionCallback)(uint64_t ctx, uint32_t start, uint32_t end);
/* Used by orv_xaml_nav_new and orv_xaml_inspector_new, where one handler covers more than one
   part, so look at part before using the size. The three integers have one type, and the compiler
   will not notice a swapped order. */
typedef void (*OrvXamlSizeCallback)(uint64_t ctx, int32_t part, int32_t width, int32_t height);
/* orv_xaml_nav_new takes it as on_tab. A single handler covers different events, told apart by
   kind, and it receives both a position and a key. Positions shift when tabs come and go, so the
   key is the better thing to remember between calls. */
typedef void (*OrvXamlTabCallback)(uint64_t ctx, int32_t kind, int32_t index, const char* key);
/* The signature does not say what a to d hold, so a handler must look at code before it reads
   them. The kind chosen in orv_xaml_enable_gesture is not passed along; ctx has to lead back to
   it. */
typedef void (*OrvXamlGestureCallback)(uint64_t ctx, int32_t code, double a, double b, double c,
                                       double d);
/* orv_xaml_scroll_configure has two switches, report_offsets and report_phases, but takes one
   handler, so kind must be checked before a and b are interpreted. */
typedef void (*OrvXamlScrollCallback)(uint64_t ctx, int32_t kind, double a, double b);
/* The ctx given to orv_xaml_request_frame is also the only thing orv_xaml_cancel_frame receives.
   Two requests that share a ctx therefore cannot be told apart when one is to be cancelled. */
typedef void (*OrvXamlFrameCallback)(uint64_t ctx, double seconds);
/* A question to the backend, answered with non-zero for yes. orv_xaml_set_focusable and
   orv_xaml_canvas_new each take two in a row, handles_keys and captures_keyboard; they share this
   type, so swapping them compiles. */
typedef int32_t (*OrvXamlKeyQuery)(uint64_t ctx);
/* Returns nothing, so a handler cannot report from here whether it used the key. Answers of that
   sort go through the two OrvXamlKeyQuery callbacks registered beside it. key and text are
   separate arguments, so typed text need not be worked out from the key name. */
typedef void (*OrvXamlKeyCallback)(uint64_t ctx, const char* key, const char* text,
                                   int32_t flags);
/* Unlike OrvXamlKeyCallback this one returns a value, so the handler must return on each path.
   orv_xaml_set_field_key_handler takes no ctx, so the handler learns the ctx from each call and
   not at installation. */
typedef int32_t (*OrvXamlFieldKeyCallback)(uint64_t ctx, const char* key, int32_t flags);
/* id has the type that orv_xaml_tree_add_node takes, and the pair (id, expanded) is the one
   orv_xaml_tree_expand accepts for the opposite direction. Nodes are named by number and not by
   handle. */
typedef void (*OrvXamlTreeExpandedCallback)(uint64_t ctx, uint64_t id, int32_t expanded);
/* ids points to count values and is only lent to the handler, so copy what must be kept. Check
   count before reading ids[0], since a selection can be empty. orv_xaml_tree_select takes the same
   pointer and count in the other direction. */
typedef void (*OrvXamlTreeSelectionCallback)(uint64_t ctx, const uint64_t* ids, int32_t count);

/* Element-first callbacks: lists, the tree's relayout request, drag and drop. */
typedef void (*OrvXamlElementCallback)(ElementHandle* element);
/* orv_winui_list_new has no ctx parameter, so the list handle is what a handler uses to find its
   own state. A handler shared by several lists needs a lookup from handle to state. */
typedef void (*OrvWinuiListSelectCallback)(ElementHandle* list, int32_t row, int32_t code);
/* Receives two handles of the same type, the list first and the cell second, so a swapped pair
   compiles. orv_winui_list_action_begin and orv_winui_list_cell_set_height expect the two in the
   same order. */
typedef void (*OrvWinuiListPrepareCallback)(ElementHandle* list, ElementHandle* cell, int32_t row);
/* key, side and index have the types and order of the arguments to orv_winui_list_action_add, so a
   handler can find the action by the values it was added with. The row comes separately, as it is
   not among those arguments. */
typedef void (*OrvWinuiListActionCallback)(ElementHandle* list, int32_t row, uint64_t key,
                                           int32_t side, int32_t index);
/* The one list callback that returns a value: it answers a question about a move, while
   OrvWinuiListMoveCallback has the same arguments but cannot answer. The result is a full 32-bit
   integer and not a bool. */
typedef int32_t (*OrvWinuiListMoveTargetCallback)(ElementHandle* list, int32_t from, int32_t to);
/* It returns nothing, so a move cannot be refused or redirected here; that has to happen in the
   OrvWinuiListMoveTargetCallback passed to the same constructor. */
typedef void (*OrvWinuiListMoveCallback)(ElementHandle* list, int32_t from, int32_t to);
/* orv_xaml_drag_source takes this together with a release callback, which receives bytes and a
   length again. The buffer thus belongs to the backend's own allocator and need not come from
   malloc. Write *out_length as a 64-bit value; storing only 32 bits would leave the upper half
   undefined. */
typedef uint8_t* (*OrvXamlDragPayloadCallback)(ElementHandle* element, double x, double y,
                                               uint64_t* out_length);
/* Counterpart of the payload callback and must match its allocator. It also gets the length, so
   allocators that need the size of a block to free it can be used. */
typedef void (*OrvXamlDragReleaseCallback)(uint8_t* bytes, uint64_t length);
/* Returns bool, not the 32-bit boolean used by most entries, and own_drag is a bool too. A handler
   declared with int32_t in either place would not match the pointer type. It sees the offered
   types but no data; the bytes go to OrvXamlDropBytesCallback. */
typedef bool (*OrvXamlDropAcceptCallback)(ElementHandle* element, double x, double y,
                                          const char* types, bool own_drag);
/* The data comes with an explicit length and should not be treated as a NUL-terminated string. It
   is const and there is no release callback in orv_xaml_drop_target, so the handler must neither
   free it nor write to it. */
typedef bool (*OrvXamlDropBytesCallback)(ElementHandle* element, double x, double y,
                                         const uint8_t* bytes, uint64_t length, bool own_drag);

/* Process-wide handlers: no context word. */
typedef void (*OrvXamlNotifyCallback)(void);
/* The window is named by a 64-bit id and not by its handle, so the handler needs its own table
   from ids to windows. orv_xaml_window_new2 takes an id of this type. */
typedef void (*OrvXamlInsetCallback)(uint64_t window_id, double inset);
/* Take the length from the second argument instead of searching for a NUL, which would stop early
   if the text had one inside. */
typedef void (*OrvXamlForwardCallback)(const char* args, int32_t length);
/* orv_xaml_set_lifecycle_handler and orv_xaml_set_pointer_mode_handler both take this type, and
   the call does not say which of them it belongs to. Install separate functions, or equal numbers
   from the two sources cannot be told apart. */
typedef void (*OrvXamlStateCallback)(int32_t state);
/* The action number is the only argument, so neither a window nor a menu is identified. Actions
   that must differ by window need different numbers. */
typedef void (*OrvXamlMenuCallback)(uint64_t action);
/* The runner calls this with (ctx, 0, 0, "") when the body of an `answer_none` entry throws, so
   outcome 0 must finish a request just like a real answer. It can arrive before the presenting
   entry has returned, so register the request first. If no handler is installed, that answer is
   skipped and the request stays open. */
typedef void (*OrvXamlPresentCallback)(uint64_t request, int32_t outcome, int32_t value,
                                       const char* text);
/* kind comes first and the 64-bit action second, the opposite of OrvXamlToolbarCallback.
   orv_xaml_status_item_set takes its command as a 64-bit number as well. */
typedef void (*OrvXamlStatusItemCallback)(int32_t kind, uint64_t action);
/* The item is a 64-bit number here, whereas toolbar entries such as orv_xaml_toolbar_set_checked
   name items by a text id, so the two cannot be compared directly. value and text are both present
   in each call, and kind has to be checked before using either. */
typedef void (*OrvXamlToolbarCallback)(uint64_t item, int32_t kind, int32_t value,
                                       const char* text);
/* orv_xaml_set_window2_handlers installs this together with on_close and on_activate in a single
   call, so to change one handler, pass the other two again. */
typedef void (*OrvXamlWindowResizeCallback)(uint64_t window_id, int32_t width, int32_t height);
/* Installed on its own through orv_xaml_set_window_state_handler, not with the secondary-window
   handlers. The id comes first, so one handler can serve several windows. */
typedef void (*OrvXamlWindowStateCallback)(uint64_t window_id, int32_t state);
/* Carries neither an id nor a ctx, although orv_xaml_window_on_resize takes a window. A handler
   cannot tell from the call which window changed, so it has to be tied to one window. */
typedef void (*OrvXamlContentSizeCallback)(int32_t width, int32_t height);

/* Work handed to the UI thread. */
typedef void (*OrvXamlPostFn)(void* data);

/* ---------------------------------------------------------------- entries */

/*
 * ORV_XAML_ENTRIES(X, X0) lists every entry:
 *   X (result, name, failure, (type, parameter)...)   entries with parameters
 *   X0(result, name, failure)                          entries without
 * `failure` names what the entry returns when its body fails:
 *   none        no result
 *   zero        0 (or 0.0, or false)
 *   null        a null pointer (and a zero length output, where there is one)
 *   minus_one   -1 (or -1.0)
 *   one         1 (or 1.0)
 *   nine        9, the snapshot status of a thrown failure
 *   empty_text  a newly allocated "" (never null)
 *   zero_outs   no result; every out-parameter is set to 0 before the body
 *   answer_none no result; the request is answered "no answer" (outcome 0)
 *               through the present handler
 */
#define ORV_XAML_ENTRIES(X, X0)                                                                  \
  /* elements: tree, common state, environment */                                              \
  X(void, orv_xaml_add_child, none, (ElementHandle*, parent), (ElementHandle*, child))           \
  X(void, orv_xaml_remove_child, none, (ElementHandle*, parent), (ElementHandle*, child))        \
  X(void, orv_xaml_reparent, none, (ElementHandle*, new_parent), (ElementHandle*, child))        \
  X(void, orv_xaml_destroy_element, none, (ElementHandle*, element))                             \
  X(void, orv_xaml_set_visible, none, (ElementHandle*, element), (int32_t, visible))             \
  X(void, orv_xaml_set_enabled, none, (ElementHandle*, element), (int32_t, enabled))             \
  X(void, orv_xaml_set_name, none, (ElementHandle*, element), (const char*, name))               \
  X(void, orv_xaml_set_tooltip, none, (ElementHandle*, element), (const char*, text))            \
  X(void, orv_xaml_set_flow_direction, none, (ElementHandle*, element), (int32_t, right_to_left)) \
  X(void, orv_xaml_set_passthrough, none, (ElementHandle*, element))                             \
  X(void, orv_xaml_hit_testable, none, (ElementHandle*, element))                                \
  X(void, orv_xaml_set_cursor, none, (ElementHandle*, element), (int32_t, cursor_kind))          \
  X(void, orv_xaml_on_control_loaded, none, (ElementHandle*, element), (uint64_t, ctx),          \
    (OrvXamlCallback, on_loaded))                                                                \
  X(void, orv_xaml_control_focus, none, (ElementHandle*, element), (int32_t, focus))             \
  X(int32_t, orv_xaml_element_is_dark, zero, (ElementHandle*, element))                          \
  X(int32_t, orv_xaml_element_window, zero, (ElementHandle*, element))                           \
  X0(int32_t, orv_xaml_is_dark_mode, zero)                                                       \
  X0(int32_t, orv_xaml_later_os_build, zero)                                                     \
  X0(double, orv_xaml_system_text_scale, one)                                                    \
  X0(int32_t, orv_xaml_reduce_motion, zero)                                                      \
  X0(int32_t, orv_xaml_primary_pointer, zero)                                                    \
  X(int32_t, orv_xaml_theme_color, zero, (const char*, key), (int32_t, dark),                    \
    (uint32_t*, out_color))                                                                      \
  X(void, orv_xaml_set_theme_palette, none, (const OrvXamlAccentPalette*, palette))              \
  X(void, orv_xaml_c_string_free, none, (char*, text))                                           \
  X(void, orv_xaml_measure, zero_outs, (ElementHandle*, element), (double, available_width),     \
    (double, available_height), (double*, out_width), (double*, out_height))                     \
  X(double, orv_xaml_baseline, minus_one, (ElementHandle*, element), (double, height))           \
  X(void, orv_xaml_width_height, zero_outs, (ElementHandle*, element), (double*, out_width),      \
    (double*, out_height))                                                                       \
  X(void, orv_xaml_resize, none, (ElementHandle*, element), (double, width), (double, height))   \
  X(void, orv_xaml_set_geometry, none, (ElementHandle*, element), (int32_t, x), (int32_t, y),    \
    (int32_t, width), (int32_t, height))                                                         \
  X(void, orv_xaml_set_geometry_animated, none, (ElementHandle*, element), (double, x),          \
    (double, y), (double, width), (double, height), (const OrvAnim*, anim))                      \
  X(void, orv_xaml_set_opacity, none, (ElementHandle*, element), (double, opacity),              \
    (const OrvAnim*, anim))                                                                      \
  X(void, orv_xaml_set_transform, none, (ElementHandle*, element), (double, translate_x),        \
    (double, translate_y), (double, scale_x), (double, scale_y), (double, rotation),             \
    (const OrvAnim*, anim))                                                                      \
  /* process-wide handlers */                                                                    \
  X(void, orv_xaml_set_appearance_handler, none, (OrvXamlNotifyCallback, handler))               \
  X(void, orv_xaml_set_chrome_inset_handler, none, (OrvXamlInsetCallback, handler))              \
  X(void, orv_xaml_set_field_key_handler, none, (OrvXamlFieldKeyCallback, handler))              \
  X(void, orv_xaml_set_forward_handler, none, (OrvXamlForwardCallback, handler))                 \
  X(void, orv_xaml_set_lifecycle_handler, none, (OrvXamlStateCallback, handler))                 \
  X(void, orv_xaml_set_menu_handler, none, (OrvXamlMenuCallback, handler))                       \
  X(void, orv_xaml_set_pointer_mode_handler, none, (OrvXamlStateCallback, handler))              \
  X(void, orv_xaml_set_present_handler, none, (OrvXamlPresentCallback, handler))                 \
  X(void, orv_xaml_set_quit_handler, none, (OrvXamlNotifyCallback, handler))                     \
  X(void, orv_xaml_set_status_item_handler, none, (OrvXamlStatusItemCallback, handler))          \
  X(void, orv_xaml_set_toolbar_search_handler, none, (OrvXamlToolbarCallback, handler))          \
  X(void, orv_xaml_set_window2_handlers, none, (OrvXamlWindowResizeCallback, on_resize),         \
    (OrvXamlCallback, on_close), (OrvXamlIntCallback, on_activate))                              \
  X(void, orv_xaml_set_window_state_handler, none, (OrvXamlWindowStateCallback, handler))        \
  X(void, orv_xaml_set_trace_handler, none, (OrvXamlTextCallback, handler))                      \
  X(void, orv_xaml_label_link_handler, none, (OrvXamlTextCallback, handler))                     \
  X(void, orv_xaml_watch_text_scale, none, (OrvXamlNotifyCallback, handler))                     \
  X(void, orv_xaml_watch_reduce_motion, none, (OrvXamlNotifyCallback, handler))                  \
  X(void, orv_xaml_set_keep_running, none, (int32_t, on))                                        \
  /* containers and surfaces */                                                                  \
  X0(ElementHandle*, orv_xaml_container_new, null)                                               \
  X(void, orv_xaml_container_set_background, none, (ElementHandle*, element), (uint32_t, color)) \
  X(void, orv_xaml_container_animate_color, none, (ElementHandle*, element), (uint32_t, color),  \
    (const OrvAnim*, anim))                                                                      \
  X(void, orv_xaml_container_set_card, none, (ElementHandle*, element), (double, radius))        \
  X(void, orv_xaml_container_set_surface, none, (ElementHandle*, element), (double, radius),     \
    (int32_t, corner_mask), (int32_t, clip))                                                     \
  X(void, orv_xaml_container_set_border, none, (ElementHandle*, element), (uint32_t, color),     \
    (double, width))                                                                             \
  X(void, orv_xaml_container_set_corner, none, (ElementHandle*, element), (double, radius))      \
  X(void, orv_xaml_container_set_shadow, none, (ElementHandle*, element), (uint32_t, color),     \
    (double, blur), (double, offset_x), (double, offset_y))                                      \
  X(void, orv_xaml_container_set_linear_gradient, none, (ElementHandle*, element),               \
    (const double*, points), (const double*, positions), (const uint32_t*, colors),              \
    (int32_t, count))                                                                            \
  X(void, orv_xaml_container_set_radial_gradient, none, (ElementHandle*, element),               \
    (double, center_x), (double, center_y), (double, radius), (const double*, positions),        \
    (const uint32_t*, colors), (int32_t, count))                                                 \
  X(void, orv_xaml_container_set_conic_gradient, none, (ElementHandle*, element),                \
    (double, center_x), (double, center_y), (double, start_degrees), (const double*, positions), \
    (const uint32_t*, colors), (int32_t, count))                                                 \
  X(void, orv_xaml_free_fill, none, (ElementHandle*, element))                                   \
  X(void, orv_xaml_cover_page, none, (ElementHandle*, element))                                  \
  X(void, orv_xaml_cover_escape, none, (ElementHandle*, element), (uint64_t, ctx),               \
    (OrvXamlCallback, on_escape))                                                                \
  /* labels */                                                                                   \
  X(ElementHandle*, orv_xaml_label_new, null, (const char*, text), (int32_t, wrap))              \
  X(void, orv_xaml_label_set_text, none, (ElementHandle*, label), (const char*, text))           \
  X(void, orv_xaml_label_set_text_named, none, (ElementHandle*, label), (const char*, text),     \
    (const char*, name))                                                                         \
  X(void, orv_xaml_label_runs_clear, none, (ElementHandle*, label), (uint64_t, link_ctx))        \
  X(void, orv_xaml_label_runs_add, none, (ElementHandle*, label), (const char*, text),           \
    (uint32_t, style), (uint32_t, color1), (uint32_t, color2), (int32_t, relative_size),         \
    (const char*, link))                                                                         \
  X(void, orv_xaml_label_report_selection, none, (ElementHandle*, label), (uint64_t, ctx),       \
    (OrvXamlSelectionCallback, on_select))                                                       \
  X(void, orv_xaml_label_set_alignment, none, (ElementHandle*, label), (int32_t, alignment))     \
  X(void, orv_xaml_label_set_direction, none, (ElementHandle*, label), (int32_t, right_to_left), \
    (uint32_t, alignment))                                                                       \
  X(void, orv_xaml_label_set_color, none, (ElementHandle*, label), (uint32_t, color))            \
  X(void, orv_xaml_label_set_font, none, (ElementHandle*, label), (double, size),                \
    (int32_t, weight), (int32_t, italic), (int32_t, tabular))                                    \
  X(void, orv_xaml_label_set_font_family, none, (ElementHandle*, label), (const char*, family))  \
  X(void, orv_xaml_label_set_features, none, (ElementHandle*, label), (int32_t, small_caps),     \
    (int32_t, old_style_numerals))                                                               \
  X(void, orv_xaml_label_set_lines, none, (ElementHandle*, label), (int32_t, wrap),              \
    (int32_t, max_lines), (double, letter_spacing), (double, line_spacing))                      \
  X(void, orv_xaml_label_set_secondary, none, (ElementHandle*, label))                           \
  X(void, orv_xaml_label_set_selectable, none, (ElementHandle*, label), (int32_t, selectable))   \
  X(char*, orv_xaml_label_text, empty_text, (ElementHandle*, label))                             \
  X(double, orv_xaml_label_text_size, zero, (ElementHandle*, label), (const char*, text))        \
  X(int32_t, orv_xaml_label_wraps, zero, (ElementHandle*, label))                                \
  X(int32_t, orv_xaml_measure_text, one, (const char*, family), (double, size), (int32_t, weight), \
    (int32_t, italic), (const char*, text), (OrvXamlTextMetrics*, out_metrics))                  \
  /* buttons */                                                                                  \
  X(ElementHandle*, orv_xaml_button_new, null, (const char*, label), (uint64_t, ctx),            \
    (OrvXamlCallback, on_click))                                                                 \
  X(int32_t, orv_xaml_button_set_content, zero, (ElementHandle*, button), (const char*, label),  \
    (const char*, glyph), (const char*, image_name), (const char*, vector_icon),                 \
    (uint8_t, icon_only))                                                                        \
  X(void, orv_xaml_button_set_text, none, (ElementHandle*, button), (const char*, text))         \
  X(void, orv_xaml_button_set_style, none, (ElementHandle*, button), (int32_t, kind),            \
    (uint32_t, color1), (uint32_t, color2))                                                      \
  X(void, orv_xaml_button_set_selected, none, (ElementHandle*, button), (int32_t, selected))     \
  /* text fields and areas */                                                                    \
  X(ElementHandle*, orv_xaml_text_field_new, null, (const char*, text), (const char*, placeholder), \
    (uint64_t, ctx), (OrvXamlTextCallback, on_change))                                           \
  X(void, orv_xaml_text_field_set_text, none, (ElementHandle*, field), (const char*, text))      \
  X(void, orv_xaml_text_field_set_placeholder, none, (ElementHandle*, field), (const char*, text)) \
  X(void, orv_xaml_text_field_set_plain, none, (ElementHandle*, field))                          \
  X(void, orv_xaml_text_field_select, none, (ElementHandle*, field), (int32_t, start),           \
    (int32_t, end))                                                                              \
  X(int32_t, orv_xaml_field_is_secure, zero, (ElementHandle*, field))                            \
  X(ElementHandle*, orv_xaml_field_set_secure, null, (ElementHandle*, field), (int32_t, secure), \
    (uint64_t, ctx), (OrvXamlTextCallback, on_change), (OrvXamlIntCallback, on_focus))           \
  X(void, orv_xaml_field_set_type, none, (ElementHandle*, field), (int32_t, read_only),          \
    (int32_t, keyboard_kind), (int32_t, no_assist))                                              \
  X(ElementHandle*, orv_textarea_xaml_new, null, (const char*, placeholder), (const char*, text), \
    (uint64_t, ctx), (OrvXamlTextCallback, on_change))                                           \
  X(void, orv_textarea_xaml_set_text, none, (ElementHandle*, area), (const char*, text))         \
  X(void, orv_textarea_xaml_set_editable, none, (ElementHandle*, area), (int32_t, editable))     \
  X(void, orv_textarea_xaml_set_font, none, (ElementHandle*, area), (double, size),              \
    (int32_t, weight), (int32_t, italic))                                                        \
  X(void, orv_textarea_xaml_set_selectable, none, (ElementHandle*, area), (int32_t, selectable)) \
  X(void, orv_textarea_xaml_set_spellcheck, none, (ElementHandle*, area), (int32_t, on))         \
  /* toggles, sliders, progress */                                                               \
  X(ElementHandle*, orv_xaml_toggle_new, null, (int32_t, on), (uint64_t, ctx),                   \
    (OrvXamlIntCallback, on_toggle))                                                             \
  X(ElementHandle*, orv_xaml_checkbox_new, null, (int32_t, checked), (uint64_t, ctx),            \
    (OrvXamlIntCallback, on_toggle))                                                             \
  X(void, orv_xaml_toggle_set_on, none, (ElementHandle*, toggle), (int32_t, on))                 \
  X(ElementHandle*, orv_xaml_slider_new, null, (double, value), (double, minimum),               \
    (double, maximum), (double, step), (uint64_t, ctx), (OrvXamlSliderCallback, on_change))      \
  X(void, orv_xaml_slider_set_value, none, (ElementHandle*, slider), (double, value))            \
  X(ElementHandle*, orv_xaml_progress_new, null, (int32_t, bar), (int32_t, thousandths))         \
  X(void, orv_xaml_progress_set_value, none, (ElementHandle*, progress), (int32_t, thousandths)) \
  X(int32_t, orv_xaml_progress_is_ring, zero, (ElementHandle*, progress))                        \
  X(ElementHandle*, orv_spinner_xaml_new, null, (int32_t, large), (int32_t, active))             \
  X(void, orv_spinner_xaml_set_active, none, (ElementHandle*, spinner), (int32_t, active))       \
  /* pickers */                                                                                  \
  X(ElementHandle*, orv_picker_xaml_new, null, (uint32_t, style), (const char*, options),        \
    (int32_t, selected), (uint64_t, ctx), (OrvXamlIntCallback, on_select))                       \
  X(void, orv_picker_xaml_set_options, none, (ElementHandle*, picker), (const char*, options))   \
  X(void, orv_picker_xaml_set_selected, none, (ElementHandle*, picker), (int32_t, index))        \
  X(void, orv_picker_xaml_set_enabled, none, (ElementHandle*, picker), (int32_t, enabled))       \
  X(ElementHandle*, orv_combo_xaml_new, null, (const char*, items), (const char*, text),         \
    (const char*, placeholder), (uint64_t, ctx), (OrvXamlTextCallback, on_change))               \
  X(void, orv_combo_xaml_set_items, none, (ElementHandle*, combo), (const char*, items))         \
  X(void, orv_combo_xaml_set_text, none, (ElementHandle*, combo), (const char*, text))           \
  X(ElementHandle*, orv_colorpicker_xaml_new, null, (double, red), (double, green),              \
    (double, blue), (double, alpha), (int32_t, alpha_shown), (const char*, label),               \
    (uint64_t, ctx), (OrvXamlColorCallback, on_change))                                          \
  X(void, orv_colorpicker_xaml_set_color, none, (ElementHandle*, picker), (double, red),         \
    (double, green), (double, blue), (double, alpha))                                            \
  X(ElementHandle*, orv_search_xaml_new, null, (const char*, placeholder), (const char*, text),  \
    (uint64_t, ctx), (OrvXamlTextCallback, on_change))                                           \
  X(void, orv_search_xaml_set_text, none, (ElementHandle*, search), (const char*, text))         \
  X(ElementHandle*, orv_datetime_xaml_date_new, null, (int32_t, inline_calendar),                \
    (OrvCivilDate, value), (int32_t, has_minimum), (OrvCivilDate, minimum),                      \
    (int32_t, has_maximum), (OrvCivilDate, maximum), (uint64_t, ctx),                            \
    (OrvXamlDateCallback, on_change))                                                            \
  X(void, orv_datetime_xaml_date_set, none, (ElementHandle*, picker), (OrvCivilDate, value))     \
  X(ElementHandle*, orv_datetime_xaml_time_new, null, (int64_t, seconds), (uint64_t, ctx),       \
    (OrvXamlTimeCallback, on_change))                                                            \
  X(void, orv_datetime_xaml_time_set, none, (ElementHandle*, picker), (int64_t, seconds))        \
  /* virtual list */                                                                             \
  X(ElementHandle*, orv_winui_list_new, null, (double, row_height), (int32_t, selectable),       \
    (int32_t, activatable), (int32_t, draggable), (OrvXamlElementCallback, on_relayout),         \
    (OrvWinuiListSelectCallback, on_select), (OrvWinuiListPrepareCallback, on_prepare_cell),     \
    (OrvWinuiListActionCallback, on_action), (OrvWinuiListMoveTargetCallback, on_move_target),   \
    (OrvWinuiListMoveCallback, on_move), (OrvXamlElementCallback, on_user_scroll))               \
  X(void, orv_winui_list_dispose, none, (ElementHandle*, list))                                  \
  X(void, orv_winui_list_frame, none, (ElementHandle*, list), (double, width), (double, height)) \
  X(void, orv_winui_list_set_length, none, (ElementHandle*, list), (int32_t, count))             \
  X(void, orv_winui_list_headers, none, (ElementHandle*, list), (const int32_t*, rows),          \
    (int32_t, count))                                                                            \
  X(void, orv_winui_list_set_inert, none, (ElementHandle*, list), (const int32_t*, rows),        \
    (int32_t, count))                                                                            \
  X(void, orv_winui_list_set_selected, none, (ElementHandle*, list), (const int32_t*, rows),     \
    (int32_t, count))                                                                            \
  X(void, orv_winui_list_action_begin, none, (ElementHandle*, list), (ElementHandle*, cell))     \
  X(void, orv_winui_list_action_add, none, (ElementHandle*, list), (ElementHandle*, cell),       \
    (uint64_t, key), (int32_t, side), (int32_t, index), (const char*, title),                    \
    (const char*, icon), (int32_t, destructive), (const double*, color))                         \
  X(void, orv_winui_list_action_end, none, (ElementHandle*, list), (ElementHandle*, cell))       \
  X(void, orv_winui_list_cell_set_height, none, (ElementHandle*, list), (ElementHandle*, cell),  \
    (uint64_t, generation), (double, width), (double, height))                                   \
  X(int32_t, orv_winui_list_cells_visible, zero, (ElementHandle*, list),                         \
    (OrvWinuiVisibleCell*, out), (int32_t, capacity))                                            \
  X(void, orv_winui_list_set_reveal, none, (ElementHandle*, list), (int32_t, row),               \
    (int32_t, align), (int32_t, animated))                                                       \
  X(void, orv_winui_list_layout_reveal, none, (ElementHandle*, list))                            \
  X(void, orv_winui_list_metrics, zero_outs, (ElementHandle*, list), (double*, out_extent),      \
    (double*, out_offset), (double*, out_viewport))                                              \
  X(int32_t, orv_winui_list_settling, zero, (ElementHandle*, list))                              \
  X(int32_t, orv_winui_list_pinned_header, minus_one, (ElementHandle*, list),                    \
    (ElementHandle**, out_host), (double*, out_width))                                           \
  X(void, orv_winui_list_pinned_header_place, none, (ElementHandle*, list), (int32_t, row),      \
    (double, width), (double, height))                                                           \
  /* tree */                                                                                     \
  X(ElementHandle*, orv_xaml_tree_new, null, (uint64_t, ctx), (double, row_height),              \
    (double, unused), (int32_t, selectable), (int32_t, multiple),                                \
    (OrvXamlTreeExpandedCallback, on_expanded), (OrvXamlTreeSelectionCallback, on_selection),    \
    (OrvXamlElementCallback, on_relayout))                                                       \
  X(void, orv_xaml_tree_add_node, none, (ElementHandle*, tree), (uint64_t, id),                  \
    (uint64_t, parent_id), (int32_t, has_parent), (const char*, title),                          \
    (int32_t, has_unrealized_children), (int32_t, unselectable), (int32_t, expanded))            \
  X(void, orv_xaml_tree_clear, none, (ElementHandle*, tree))                                     \
  X(void, orv_xaml_tree_end_update, none, (ElementHandle*, tree))                                \
  X(void, orv_xaml_tree_expand, none, (ElementHandle*, tree), (uint64_t, id), (int32_t, expanded)) \
  X(void, orv_xaml_tree_reveal, none, (ElementHandle*, tree), (uint64_t, id))                    \
  X(void, orv_xaml_tree_select, none, (ElementHandle*, tree), (const uint64_t*, ids),            \
    (int32_t, count))                                                                            \
  X(int32_t, orv_xaml_tree_is_realized, zero, (ElementHandle*, tree), (uint64_t, id),            \
    (double*, out_width))                                                                        \
  X(ElementHandle*, orv_xaml_tree_content_host, null, (ElementHandle*, tree), (uint64_t, id))    \
  X(void, orv_xaml_tree_free, none, (ElementHandle*, tree))                                      \
  /* navigation */                                                                               \
  X(ElementHandle*, orv_xaml_navlist_new, null, (uint64_t, ctx), (OrvXamlIntCallback, on_select)) \
  X(void, orv_xaml_navlist_set_items, none, (ElementHandle*, list), (const char*, titles),       \
    (const char*, headers))                                                                      \
  X(void, orv_xaml_navlist_set_selected, none, (ElementHandle*, list), (int32_t, index))         \
  X(ElementHandle*, orv_xaml_nav_new, null, (uint64_t, ctx), (OrvXamlIntCallback, on_select),    \
    (OrvXamlSizeCallback, on_resize), (OrvXamlCallback, on_back), (ElementHandle**, out_content), \
    (int32_t, minimal), (int32_t, right_to_left), (int32_t, tabs), (int32_t, add_button),        \
    (const char*, add_label), (OrvXamlTabCallback, on_tab))                                      \
  X(void, orv_xaml_nav_content, none, (ElementHandle*, nav), (ElementHandle*, element))          \
  X(void, orv_xaml_nav_set_page, none, (ElementHandle*, nav), (ElementHandle*, element))         \
  X(void, orv_xaml_nav_set_back, none, (ElementHandle*, nav), (int32_t, visible))                \
  X(void, orv_xaml_nav_set_header, none, (ElementHandle*, nav), (const char*, title))            \
  X(void, orv_xaml_nav_set_items, none, (ElementHandle*, nav), (const char*, titles),            \
    (const char*, leading_images), (const char*, leading_icons), (const char*, leading_colors),  \
    (const char*, trailing_images), (const char*, trailing_icons),                               \
    (const char*, trailing_colors), (const char*, headers))                                      \
  X(void, orv_xaml_nav_set_pane, none, (ElementHandle*, nav), (int32_t, mode))                   \
  X(void, orv_xaml_nav_set_selected, none, (ElementHandle*, nav), (int32_t, index))              \
  X(void, orv_xaml_doc_tabs_show, none, (ElementHandle*, nav), (int32_t, show))                  \
  X(void, orv_xaml_doc_tabs_sync, none, (ElementHandle*, nav), (const char*, titles),            \
    (const char*, keys))                                                                         \
  X0(int32_t, orv_xaml_toggle_sidebar, zero)                                                     \
  /* accessibility */                                                                            \
  X(void, orv_xaml_semantics, none, (ElementHandle*, element), (const char*, name),              \
    (const char*, hint), (const char*, value), (uint32_t, role), (int32_t, heading_level),       \
    (int32_t, hidden))                                                                           \
  X(void, orv_xaml_query_semantics, none, (ElementHandle*, element), (OrvXamlSemantics*, out))   \
  X(int32_t, orv_xaml_query_element, zero, (ElementHandle*, element),                            \
    (OrvXamlElementState*, out))                                                                 \
  X(void, orv_xaml_announce, none, (const char*, text), (int32_t, assertive))                    \
  /* disclosures, popovers, toasts, inspector, dividers */                                       \
  X(ElementHandle*, orv_xaml_disclosure_new, null, (const char*, title), (int32_t, expanded),    \
    (uint64_t, ctx), (OrvXamlIntCallback, on_toggle))                                            \
  X(void, orv_xaml_disclosure_expand, none, (ElementHandle*, disclosure), (int32_t, expanded))   \
  X(void, orv_xaml_disclosure_set_header, none, (ElementHandle*, disclosure), (const char*, title)) \
  X(void, orv_xaml_disclosure_measure, zero_outs, (ElementHandle*, disclosure), (double, width), \
    (double*, out_width), (double*, out_height))                                                 \
  X(int32_t, orv_xaml_popover, zero, (ElementHandle*, anchor), (ElementHandle*, content),        \
    (double, width), (double, height), (uint64_t, ctx), (OrvXamlCallback, on_dismiss))           \
  X(void, orv_xaml_close_popover, none, (ElementHandle*, content))                               \
  X(void, orv_xaml_toast, none, (ElementHandle*, element), (const char*, text))                  \
  X(ElementHandle*, orv_xaml_inspector_new, null, (uint64_t, ctx), (double, pane_width),         \
    (int32_t, open), (int32_t, pane_left), (OrvXamlSizeCallback, on_resize),                     \
    (ElementHandle**, out_content), (ElementHandle**, out_pane))                                 \
  X(void, orv_xaml_inspector_set_open, none, (ElementHandle*, inspector), (int32_t, open))       \
  X(ElementHandle*, orv_xaml_divider_new, null, (int32_t, vertical))                             \
  /* menus and window-level settings */                                                          \
  X(void, orv_xaml_set_context_menu, none, (ElementHandle*, element), (const char*, menu))       \
  X(void, orv_xaml_show_context_menu, none, (ElementHandle*, element), (const char*, menu))      \
  X(void, orv_xaml_set_app_menu, none, (OrvHostWindow*, window), (const char*, menu))            \
  X(void, orv_xaml_set_alert_badge, none, (int32_t, kind), (int32_t, count))                     \
  X(void, orv_xaml_set_app_progress, none, (int32_t, state), (double, value))                    \
  X(void, orv_xaml_set_appearance, none, (uint32_t, mode))                                       \
  X(void, orv_xaml_set_language, none, (const char*, language))                                  \
  X(void, orv_xaml_set_app_icon, none, (OrvHostWindow*, window), (const char*, path))            \
  X(void, orv_xaml_open_url, none, (const char*, url))                                           \
  X(void, orv_xaml_set_drag_region, none, (ElementHandle*, element), (int32_t, on))              \
  /* keys, focus, gestures, hit slop */                                                          \
  X(void, orv_xaml_set_focusable, none, (ElementHandle*, element), (uint64_t, ctx),              \
    (OrvXamlKeyQuery, handles_keys), (OrvXamlKeyQuery, captures_keyboard),                       \
    (OrvXamlKeyCallback, on_key), (OrvXamlIntCallback, on_focus))                                \
  X(void, orv_xaml_enable_focus, none, (ElementHandle*, element), (uint64_t, ctx),               \
    (OrvXamlIntCallback, on_focus))                                                              \
  X(void, orv_xaml_set_tab_scope, none, (ElementHandle*, element), (int32_t, enabled))           \
  X(void, orv_xaml_set_modal, none, (ElementHandle*, element), (int32_t, modal))                 \
  X(void, orv_xaml_enable_gesture, none, (ElementHandle*, element), (uint64_t, ctx),             \
    (int32_t, kind), (OrvXamlGestureCallback, on_gesture))                                       \
  X(void, orv_xaml_set_hit_slop, none, (ElementHandle*, element), (double, left), (double, top), \
    (double, right), (double, bottom))                                                           \
  X(void, orv_xaml_set_drag_axis, none, (ElementHandle*, element), (int32_t, axis))              \
  /* images, vector icons, canvas */                                                             \
  X(int32_t, orv_xaml_image_register, zero, (uint64_t, key), (const uint8_t*, data),             \
    (int32_t, length))                                                                           \
  X(void, orv_xaml_image_unregister, none, (uint64_t, key))                                      \
  X(uint8_t*, orv_xaml_encode_image, null, (uint64_t, key), (int32_t, width), (int32_t, height), \
    (int32_t*, out_length))                                                                      \
  X(ElementHandle*, orv_xaml_image_new_cached, null, (uint64_t, key), (int32_t, stretch))        \
  X(ElementHandle*, orv_xaml_image_new_data, null, (const uint8_t*, data), (int32_t, length),    \
    (int32_t, stretch))                                                                          \
  X(ElementHandle*, orv_xaml_image_source_new, null, (const char*, source), (int32_t, stretch))  \
  X(ElementHandle*, orv_xaml_imageicon_new, null, (const char*, image_name), (int32_t, stretch), \
    (uint32_t, color), (int32_t, mode))                                                          \
  X(void, orv_xaml_image_view_set_cached, none, (ElementHandle*, image), (uint64_t, key))        \
  X(void, orv_xaml_image_view_set_data, none, (ElementHandle*, image), (const uint8_t*, data),   \
    (int32_t, length))                                                                           \
  X(void, orv_xaml_image_view_set_source, none, (ElementHandle*, image), (const char*, source))  \
  X(void, orv_xaml_image_view_set_recolor, none, (ElementHandle*, image), (uint32_t, color),     \
    (int32_t, enable))                                                                           \
  X(void, orv_xaml_image_view_recolor, none, (ElementHandle*, image), (uint32_t, color))         \
  X(ElementHandle*, orv_xaml_vector_icon_new, null, (const char*, description),                  \
    (int32_t, stretch), (uint32_t, color), (int32_t, mode))                                      \
  X(void, orv_xaml_image_view_set_vector, none, (ElementHandle*, image),                         \
    (const char*, description))                                                                  \
  X(ElementHandle*, orv_xaml_canvas_new, null, (uint64_t, ctx), (OrvXamlKeyQuery, handles_keys), \
    (OrvXamlKeyQuery, captures_keyboard), (OrvXamlKeyCallback, on_key))                          \
  X(void, orv_xaml_canvas_update, none, (ElementHandle*, canvas), (const double*, commands),     \
    (int32_t, count), (const char*, texts))                                                      \
  X(int32_t, orv_xaml_canvas_bitmap, one, (uint64_t, key), (const double*, commands),            \
    (int32_t, count), (const char*, texts), (int32_t, width), (int32_t, height), (double, scale)) \
  X0(char*, orv_xaml_font_families, empty_text)                                                  \
  /* scroll views */                                                                             \
  X(ElementHandle*, orv_xaml_scroll_new, null, (ElementHandle**, out_content),                   \
    (int32_t, horizontal))                                                                       \
  X(void, orv_xaml_scroll_configure, none, (ElementHandle*, view), (uint64_t, ctx),              \
    (int32_t, hide_bars), (int32_t, paging), (double, page_size), (double, min_zoom),            \
    (double, max_zoom), (int32_t, report_offsets), (int32_t, report_phases),                     \
    (OrvXamlScrollCallback, on_scroll))                                                          \
  X(void, orv_xaml_scroll_set_content_size, none, (ElementHandle*, content), (int32_t, width),   \
    (int32_t, height))                                                                           \
  X(void, orv_xaml_scroll_to, none, (ElementHandle*, view), (double, x), (double, y),            \
    (double, width), (double, height), (int32_t, animated))                                      \
  X(void, orv_xaml_scroll_to_zoom, none, (ElementHandle*, view), (double, zoom),                 \
    (int32_t, animated))                                                                         \
  X(void, orv_xaml_scroll_to_fraction, none, (ElementHandle*, view), (double, fraction),         \
    (int32_t, animated))                                                                         \
  /* frames */                                                                                   \
  X(void, orv_xaml_request_frame, none, (uint64_t, ctx), (OrvXamlFrameCallback, on_frame))       \
  X(void, orv_xaml_cancel_frame, none, (uint64_t, ctx))                                          \
  /* drag and drop */                                                                            \
  X(void, orv_xaml_drag_source, none, (ElementHandle*, element),                                 \
    (OrvXamlDragPayloadCallback, payload), (OrvXamlDragReleaseCallback, release))                \
  X(void, orv_xaml_drop_target, none, (ElementHandle*, element),                                 \
    (OrvXamlDropAcceptCallback, accept), (OrvXamlDropBytesCallback, bytes),                      \
    (OrvXamlElementCallback, leave))                                                             \
  /* windows and the loop */                                                                     \
  X(OrvHostWindow*, orv_xaml_window_new, null, (const char*, title), (int32_t, width),           \
    (int32_t, height), (int32_t, min_width), (int32_t, min_height),                              \
    (const OrvXamlChrome*, chrome))                                                              \
  X(OrvWindow2*, orv_xaml_window_new2, null, (const char*, title), (int32_t, width),             \
    (int32_t, height), (uint64_t, window_id), (int32_t, modal), (const OrvXamlChrome*, chrome))  \
  X(void, orv_xaml_window_destroy, none, (OrvWindow2*, window))                                  \
  X0(void, orv_xaml_destroy_main_window, none)                                                   \
  X(void, orv_xaml_window_show, none, (OrvHostWindow*, window))                                  \
  X(void, orv_xaml_run, none, (OrvHostWindow*, window))                                          \
  X(int32_t, orv_xaml_post, zero, (OrvXamlPostFn, fn), (void*, data))                            \
  X(int32_t, orv_xaml_post_delayed, zero, (uint32_t, delay_ms), (OrvXamlPostFn, fn),             \
    (void*, data))                                                                               \
  X0(void, orv_xaml_post_quit, none)                                                             \
  X(void, orv_xaml_window_request_close, none, (void*, window))                                  \
  X(void, orv_xaml_window_raise, none, (void*, window))                                          \
  X(void, orv_xaml_window_set_title, none, (void*, window), (const char*, title))                \
  X(void, orv_xaml_window_attention, none, (void*, window), (int32_t, flag))                     \
  X(void, orv_xaml_window_set_private, none, (void*, window), (int32_t, flag))                   \
  X(void, orv_xaml_window_set_appearance, none, (void*, window), (int32_t, theme))               \
  X(void, orv_xaml_window_set_behavior, none, (void*, window), (int32_t, kind), (uint32_t, flag)) \
  X(int32_t, orv_xaml_window_frame, zero, (void*, window), (double*, out_xywh))                  \
  X(void, orv_xaml_window_set_content_size, none, (void*, window), (int32_t, has_position),      \
    (double, x), (double, y), (int32_t, has_size), (double, width), (double, height))            \
  X(void, orv_xaml_window_set_limits, none, (void*, window), (double, min_width),                \
    (double, min_height), (double, max_width), (double, max_height))                             \
  X(void, orv_xaml_window_set_state, none, (void*, window), (uint32_t, state))                   \
  X(void, orv_xaml_window_set_menu, none, (OrvWindow2*, window), (const char*, menu))            \
  X(void, orv_xaml_window_on_resize, none, (OrvHostWindow*, window),                             \
    (OrvXamlContentSizeCallback, on_resize))                                                     \
  X(void, orv_xaml_window_content_size, none, (OrvHostWindow*, window), (double*, out_width),    \
    (double*, out_height))                                                                       \
  X(ElementHandle*, orv_xaml_window_root, null, (OrvHostWindow*, window))                        \
  X(ElementHandle*, orv_xaml_window_core_root, null, (OrvWindow2*, window))                      \
  X(ElementHandle*, orv_xaml_window_content, null, (OrvHostWindow*, window))                     \
  X(int32_t, orv_xaml_monitors, zero, (OrvXamlMonitor*, out), (int32_t, capacity))               \
  /* snapshots */                                                                                \
  X(int32_t, orv_xaml_snapshot_window, nine, (OrvHostWindow*, window), (const char*, path))      \
  X(int32_t, orv_xaml_snapshot_window2, nine, (OrvWindow2*, window), (const char*, path))        \
  X(int32_t, orv_xaml_snapshot_size, nine, (OrvHostWindow*, window), (double*, out_size))        \
  X(int32_t, orv_xaml_snapshot_origin, one, (OrvHostWindow*, window), (double*, out_origin))     \
  /* toolbar */                                                                                  \
  X(void, orv_xaml_toolbar_insert, none, (void*, window), (int32_t, is_secondary),               \
    (int32_t, position), (const char*, text))                                                    \
  X(void, orv_xaml_toolbar_remove, none, (void*, window), (const char*, id))                     \
  X(void, orv_xaml_toolbar_display, none, (void*, window), (int32_t, is_secondary))              \
  X(void, orv_xaml_toolbar_focus, none, (void*, window), (const char*, id))                      \
  X(void, orv_xaml_toolbar_set_checked, none, (void*, window), (const char*, id),                \
    (int32_t, checked))                                                                          \
  X(void, orv_xaml_toolbar_set_enabled, none, (void*, window), (const char*, id),                \
    (int32_t, enabled))                                                                          \
  X(void, orv_xaml_toolbar_set_label, none, (void*, window), (const char*, id),                  \
    (const char*, label), (const char*, tooltip))                                                \
  X(void, orv_xaml_toolbar_set_menu_selection, none, (void*, window), (const char*, id),         \
    (int32_t, index))                                                                            \
  X(void, orv_xaml_toolbar_set_search_suggestions, none, (void*, window), (const char*, id),     \
    (const char*, suggestions))                                                                  \
  X(void, orv_xaml_toolbar_set_search_text, none, (void*, window), (const char*, id),            \
    (const char*, text))                                                                         \
  /* tray, jump list, single instance */                                                         \
  X(void, orv_xaml_status_item_set, none, (const char*, id), (const char*, title),               \
    (const char*, glyph), (const char*, image), (int32_t, template_image), (uint64_t, command),   \
    (const char*, menu))                                                                         \
  X(void, orv_xaml_status_item_retain, none, (const char*, ids))                                 \
  X(void, orv_xaml_set_jump_list, none, (const char*, app_id), (const char*, lines))             \
  X(int32_t, orv_xaml_claim_instance, one, (const char*, app_id))                                \
  /* dialogs and pickers */                                                                      \
  X(void, orv_xaml_present_dialog, answer_none, (uint64_t, ctx), (const char*, title),           \
    (const char*, message), (const char*, buttons), (const char*, roles),                        \
    (OrvHostWindow*, window))                                                                    \
  X(void, orv_xaml_present_prompt, answer_none, (uint64_t, ctx), (const char*, title),           \
    (const char*, message), (const char*, placeholder), (const char*, text),                     \
    (const char*, ok_label), (const char*, cancel_label), (OrvHostWindow*, window))              \
  X(void, orv_xaml_present_file_open, answer_none, (uint64_t, ctx), (const char*, title),        \
    (const char*, filters), (int32_t, multiple), (OrvHostWindow*, window))                       \
  X(void, orv_xaml_present_file_save, answer_none, (uint64_t, ctx), (const char*, title),        \
    (const char*, suggested_name), (const char*, filters), (OrvHostWindow*, window))             \
  X(void, orv_xaml_present_folder_open, answer_none, (uint64_t, ctx), (const char*, title),      \
    (OrvHostWindow*, window))                                                                    \
  X(void, orv_xaml_dismiss_dialog, none, (uint64_t, ctx))

/* Helpers to expand the (type, name) pairs of an entry, up to 12 of them. */
#define ORV_XAML_CAT(a, b) ORV_XAML_CAT_(a, b)
/* The paste has to sit one level down. Operands of ## are not expanded first, so pasting directly
   in ORV_XAML_CAT would form ORV_XAML_MAP_ORV_XAML_COUNT and not, say, ORV_XAML_MAP_2. */
#define ORV_XAML_CAT_(a, b) a##b
/* Counts by shifting: the arguments push the descending numbers to the right, and ORV_XAML_COUNT_
   picks whatever lands in the thirteenth place. A parenthesised pair counts as one argument,
   because the comma inside it does not separate macro arguments. */
#define ORV_XAML_COUNT(...) \
  ORV_XAML_COUNT_(__VA_ARGS__, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
/* For two pairs, _1 and _2 are the pairs, _3 to _12 take 12 down to 3, and n is 2. An empty list
   still counts as one empty argument, which is why entries without parameters go through X0. With
   thirteen pairs n would be the last pair itself, and pasting it onto ORV_XAML_MAP_ gives no valid
   macro name. */
#define ORV_XAML_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, n, ...) n
/* ORV_XAML_MAP(M, (T, a), (U, b)) gives M(T, a), M(U, b) */
#define ORV_XAML_MAP(M, ...) ORV_XAML_CAT(ORV_XAML_MAP_, ORV_XAML_COUNT(__VA_ARGS__))(M, __VA_ARGS__)
/* p still has its parentheses, so "M p" becomes a call of M: with ORV_XAML_PARAM and (double, x)
   it reads ORV_XAML_PARAM (double, x) and gives double x. This step ends the chain without a
   trailing comma, which a C parameter list would not accept. */
#define ORV_XAML_MAP_1(M, p) M p
/* Handles the first pair and leaves the rest to the next smaller macro. Each count needs its own
   name, because the preprocessor does not expand a macro again inside its own expansion. */
#define ORV_XAML_MAP_2(M, p, ...) M p, ORV_XAML_MAP_1(M, __VA_ARGS__)
/* For orv_xaml_button_new this yields const char* label, uint64_t ctx, OrvXamlCallback on_click,
   with the commas supplied by this chain and not by M. */
#define ORV_XAML_MAP_3(M, p, ...) M p, ORV_XAML_MAP_2(M, __VA_ARGS__)
/* The order of the pairs is kept from left to right, so orv_xaml_drop_target gets element, accept,
   bytes and leave exactly as listed. */
#define ORV_XAML_MAP_4(M, p, ...) M p, ORV_XAML_MAP_3(M, __VA_ARGS__)
/* Reached by orv_xaml_measure, where five pairs leave 5 in the thirteenth place of the count. */
#define ORV_XAML_MAP_5(M, p, ...) M p, ORV_XAML_MAP_4(M, __VA_ARGS__)
/* Used for six pairs, as in orv_xaml_slider_new. The number in the name must equal the pairs it
   takes, since ORV_XAML_COUNT selects it by that number. */
#define ORV_XAML_MAP_6(M, p, ...) M p, ORV_XAML_MAP_5(M, __VA_ARGS__)
/* Each step must call the one exactly below it. Skipping one here would hand seven pairs' worth of
   input to a macro that expects fewer and leave a pair over at the end. */
#define ORV_XAML_MAP_7(M, p, ...) M p, ORV_XAML_MAP_6(M, __VA_ARGS__)
/* Serves orv_datetime_xaml_date_new, among others. Types passed by value, such as OrvCivilDate
   there, need no special handling, as a type is just the first half of a pair. */
#define ORV_XAML_MAP_8(M, p, ...) M p, ORV_XAML_MAP_7(M, __VA_ARGS__)
/* Nine pairs occur in orv_winui_list_action_add and orv_xaml_nav_set_items. */
#define ORV_XAML_MAP_9(M, p, ...) M p, ORV_XAML_MAP_8(M, __VA_ARGS__)
/* Ten pairs occur in orv_xaml_scroll_configure, whose handler comes last. */
#define ORV_XAML_MAP_10(M, p, ...) M p, ORV_XAML_MAP_9(M, __VA_ARGS__)
/* Eleven pairs occur in orv_winui_list_new and orv_xaml_nav_new, the widest entries in the list. */
#define ORV_XAML_MAP_11(M, p, ...) M p, ORV_XAML_MAP_10(M, __VA_ARGS__)
/* The upper end of the chain. Going to thirteen pairs needs three changes together: a new macro
   here, a larger first number in ORV_XAML_COUNT and one more placeholder in ORV_XAML_COUNT_. */
#define ORV_XAML_MAP_12(M, p, ...) M p, ORV_XAML_MAP_11(M, __VA_ARGS__)
/* Puts the name after the type, so a type must be one that can be written entirely before the
   name. A bare function pointer or array type cannot, and has to be given a typedef first, like
   the callbacks above. */
#define ORV_XAML_PARAM(type, name) type name
/* Keeps only the name. The entry runner maps with this to forward the parameters it has just
   declared with ORV_XAML_PARAM, so both expansions come from the same pairs and agree in order. */
#define ORV_XAML_ARG(type, name) name
/* Keeps only the type: mapped over (double, x), (int32_t, y) it gives double, int32_t, as needed
   in a function type or a template argument list. */
#define ORV_XAML_TYPE(type, name) type

/* Turns a list line into a prototype and drops the failure word, which is of use only to
   definitions. orv_xaml_remove_child becomes void orv_xaml_remove_child(ElementHandle* parent,
   ElementHandle* child); and the semicolon has to be part of the macro because the list puts
   nothing between its lines. */
#define ORV_XAML_DECLARE(result, name, failure, ...) \
  result name(ORV_XAML_MAP(ORV_XAML_PARAM, __VA_ARGS__));
/* Writes (void) and not empty parentheses, since in C11 an empty pair would declare a function
   with unspecified parameters and let calls with wrong arguments compile. */
#define ORV_XAML_DECLARE0(result, name, failure) result name(void);
/* Expanded inside the extern "C" block, so the names are not mangled for C++ callers. The entry
   runner expands the same list for its definitions and uses each name as a template argument and
   as a string, so adding a line to the list gives a new entry both its declaration here and its
   guarded definition there. */
ORV_XAML_ENTRIES(ORV_XAML_DECLARE, ORV_XAML_DECLARE0)
#undef ORV_XAML_DECLARE
#undef ORV_XAML_DECLARE0

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ------------------------------------------------------- record layouts */
/* The native side reads and writes these records by offset; a change here
 * would silently corrupt every call that passes one. */
#ifdef __cplusplus
#define ORV_XAML_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
/* Uses the C11 keyword directly, because the lower-case static_assert spelling is in C11 a macro
   from <assert.h>, which this header does not include. The macro is removed again after the checks
   so that it does not leak into files that include the header. */
#define ORV_XAML_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
/* Six 4-byte fields make 24 bytes and two doubles another 16, with no padding between them. */
ORV_XAML_STATIC_ASSERT(sizeof(OrvXamlChrome) == 40, "OrvXamlChrome is 40 bytes");
/* The size alone would not notice every move: with shadow and resizable placed after y, the record
   would still have 40 bytes, but x would be at 16. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlChrome, x) == 24, "OrvXamlChrome.x at 24");
/* Six 32-bit words, including the reserved one, take 24 bytes and the pointer 8. This depends on
   8-byte pointers, hence the 64-bit condition around these checks. */
ORV_XAML_STATIC_ASSERT(sizeof(OrvAnim) == 32, "OrvAnim is 32 bytes");
/* Four 32-bit words come before it: delay_ms, duration_ms, repeat and auto_reverse. The check
   catches a word added to or removed from that group. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvAnim, sample_count) == 16, "OrvAnim.sample_count at 16");
/* sample_count ends at 20 and reserved at 24, which is already a multiple of 8. One more 32-bit
   field before the pointer would push it to 32. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvAnim, samples) == 24, "OrvAnim.samples at 24");
/* Three 4-byte integers with 4-byte alignment, so there is no padding at the end. Widening one of
   them would also change how the record is passed by value. */
ORV_XAML_STATIC_ASSERT(sizeof(OrvCivilDate) == 12, "OrvCivilDate is 12 bytes");
/* Nine doubles take 72 bytes, the flag 4 and the texts 160 + 128, which is 364 in all. The doubles
   require 8-byte alignment, so the compiler adds 4 bytes at the end and the total is 368. */
ORV_XAML_STATIC_ASSERT(sizeof(OrvXamlMonitor) == 368, "OrvXamlMonitor is 368 bytes");
/* Eight doubles come first, four for the monitor and four for its work area: 8 * 8 = 64. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlMonitor, scale) == 64, "OrvXamlMonitor.scale at 64");
/* scale takes bytes 64 to 71, so the flag follows directly. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlMonitor, primary) == 72, "OrvXamlMonitor.primary at 72");
/* The flag ends at 76, and a char array needs no alignment, so the text starts there without a
   gap. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlMonitor, device_id) == 76, "device_id at 76");
/* 76 + 160 = 236. This check catches what the size misses: with a device_id of 164 bytes this
   field would move to 240, yet it would end at 368 and leave the total unchanged. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlMonitor, description) == 236, "description at 236");
/* The last of the four bounds starts at 104 and ends at 112. The offsets checked below fix the
   groups in between. */
ORV_XAML_STATIC_ASSERT(sizeof(OrvXamlSemantics) == 112, "OrvXamlSemantics is 112 bytes");
/* Four 32-bit integers, reserved0 being the fourth, fill the first 16 bytes, so the pointers start
   aligned. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlSemantics, name) == 16, "semantics name at 16");
/* name, status and automation_id take 8 bytes each from 16 on, which puts the fourth pointer at
   40. The two checks together fix the length of the pointer group but not the order of the
   pointers between its ends. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlSemantics, text) == 40, "semantics text at 40");
/* Follows directly after the last pointer, 40 + 8 = 48. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlSemantics, has_value) == 48, "has_value at 48");
/* has_value and reserved1 use 48 to 55. Without the named word the compiler would leave a gap of
   the same size, because a double must start at a multiple of 8. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlSemantics, value) == 56, "semantics value at 56");
/* The double ends at 64, where the group of four 32-bit flags begins. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlSemantics, checked) == 64, "checked at 64");
/* checked, enabled and visible come first, so 64 + 3 * 4 = 76. A further flag added before it
   would show up here. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlSemantics, has_bounds) == 76, "has_bounds at 76");
/* has_bounds ends at 80, which is a multiple of 8, so the four bounds need no padding in front. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvXamlSemantics, x) == 80, "semantics x at 80");
/* Eleven doubles: one for opacity, two for the translation, four for the frame and four for the
   colour, 11 * 8 = 88. All fields share one type, so a swap of two of them would pass this check
   and needs care. */
ORV_XAML_STATIC_ASSERT(sizeof(OrvXamlElementState) == 88, "OrvXamlElementState is 88 bytes");
/* As with the element state, the fields are all doubles, so this check sees an added or removed
   field but not a changed order. */
ORV_XAML_STATIC_ASSERT(sizeof(OrvXamlTextMetrics) == 64, "OrvXamlTextMetrics is 8 doubles");
/* The fields add up to 8 + 4 + 4 + 8 + 8 + 4 + 4 = 40. This is also the step between records in
   the array filled by orv_winui_list_cells_visible: the third record starts at byte 80. */
ORV_XAML_STATIC_ASSERT(sizeof(OrvWinuiVisibleCell) == 40, "OrvWinuiVisibleCell is 40 bytes");
/* Comes directly after the 8-byte cell pointer. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvWinuiVisibleCell, row) == 8, "cell row at 8");
/* row and reserved0 together fill the 8 bytes from 8 to 15, so the 64-bit value starts aligned. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvWinuiVisibleCell, generation) == 16, "generation at 16");
/* The generation takes 8 bytes, 16 to 23. If it were cut to 32 bits, padding would keep width at
   24 and this check would still pass, so the type must be kept with care. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvWinuiVisibleCell, width) == 24, "cell width at 24");
/* Follows the double that ends at 32; reserved1 then completes the 40 bytes. */
ORV_XAML_STATIC_ASSERT(offsetof(OrvWinuiVisibleCell, visible) == 32, "cell visible at 32");
/* 7 * 4 = 28 with 4-byte alignment, so nothing is added at the end. The order of the shades is not
   checked, because all seven have the same type. */
ORV_XAML_STATIC_ASSERT(sizeof(OrvXamlAccentPalette) == 28, "the palette is seven colours");
#else
#error "the shim's interface records are laid out for 64-bit targets"
#endif
#undef ORV_XAML_STATIC_ASSERT

#endif /* ORV_XAML_H */
