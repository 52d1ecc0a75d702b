# A small catalogue the tool's own tests format.
-app = Orv Travel
nights = { $count ->
    [one] One night in { $city }
   *[other] { NUMBER($count) } nights in { $city }
}
about = About { -app }
    .title = { -app } on { DATETIME($when, dateStyle: "long") }
broken = { $x
