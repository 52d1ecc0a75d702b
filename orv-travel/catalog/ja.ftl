### 日本語の Orv Travel。

## アプリと言語

app_title = Orv Travel
language = 言語
lang_en = English
lang_fr = Français
lang_ar = العربية
restart_direction = レイアウトの向きを変えるには、選んだ言語で再起動してください。
lang_de = Deutsch
lang_ja = 日本語
lang_zh = 简体中文
lang_ko = 한국어
use_dark = ダークモード
use_light = ライトモード

## 旅の計画

city_map_label = { $city }の地図
city_map_unavailable = 地図を表示できません。旅の計画と保存はそのまま行えます。
ticket_class = クラス
ticket_economy = エコノミー
ticket_business = ビジネス
ticket_first_class = ファーストクラス
round_trip = 往復
one_way = 片道

## 都市のキャッチフレーズ

caption_paris = 光の都
caption_tokyo = 日本の首都
caption_new_york = ビッグアップル
caption_london = ビッグスモーク
caption_rome = 永遠の都
caption_barcelona = ガウディの街
caption_sydney = 港の街
caption_moscow = 第三のローマ
caption_cape_town = マザーシティ
caption_bangkok = 天使の都
caption_toronto = クイーンシティ
caption_lisbon = 七つの丘の街
caption_dubai = 黄金の街
caption_singapore = ライオンの街
caption_hong_kong = 東洋の真珠
caption_melbourne = 湾のほとりの街
caption_berlin = 灰色の街
caption_amsterdam = 北のヴェネツィア
caption_vancouver = 雨の街
caption_buenos_aires = 南米のパリ
caption_sao_paulo = サンパ
caption_taipei = 夜市と台北101
caption_istanbul = ヨーロッパとアジアが出会う場所
caption_mexico_city = ユネスコのデザイン都市
caption_dublin = 美しき街
caption_las_vegas = 罪の街
caption_rio_de_janeiro = 驚異の街
caption_cairo = ナイルのパリ

## 都市名

city_paris = パリ
city_tokyo = 東京
city_new_york = ニューヨーク
city_london = ロンドン
city_rome = ローマ
city_barcelona = バルセロナ
city_sydney = シドニー
city_moscow = モスクワ
city_cape_town = ケープタウン
city_bangkok = バンコク
city_toronto = トロント
city_lisbon = リスボン
city_dubai = ドバイ
city_singapore = シンガポール
city_hong_kong = 香港
city_melbourne = メルボルン
city_berlin = ベルリン
city_amsterdam = アムステルダム
city_vancouver = バンクーバー
city_buenos_aires = ブエノスアイレス
city_sao_paulo = サンパウロ
city_taipei = 台北
city_istanbul = イスタンブール
city_mexico_city = メキシコシティ
city_dublin = ダブリン
city_las_vegas = ラスベガス
city_rio_de_janeiro = リオデジャネイロ
city_cairo = カイロ

## 画面

discover = 見つける
my_trip = マイトリップ
preferences = 設定
collection = { NUMBER($count, maximumFractionDigits: 0) }の都市。可能性に満ちた世界。
escape_caption = 心に残る場所を見つけよう。
trip_name = 旅の名前
trip_name_hint = ちょっとした休暇
stay = 滞在
stay_length = { NUMBER($count, maximumFractionDigits: 0) }泊
save_trip = 旅を保存
trip_empty = 次の章はここから始まります。
trip_saved = 夢見る準備ができた、あなたの旅。
saved_note = このセッションの間だけ保存されます。これは旅のアイデアを楽しむデモで、予約サービスではありません。
edit_trip = さらに探す
artwork_note = 都市の写真: Orv Travel Photos · Orv で作成
choose_city = どこへ行きますか？
search_cities = 都市や国を検索
no_cities = 検索に一致する都市はありません。
map_heading = 世界を探検
map_hint = ピンを選んで訪問を計画しましょう。
map_world = 世界全体
map_zoom_in = 拡大
map_zoom_out = 縮小
map_loading = 地図を読み込んでいます…
map_unavailable = 地図を表示できません。上の都市はすべて見ることができます。
departure = 出発
departing_on = 出発日 { DATETIME($date, dateStyle: "long") }
return_on = 帰着日 { DATETIME($date, dateStyle: "long") }
travelers = 旅行者
traveler_count = 旅行者: { NUMBER($count, maximumFractionDigits: 0) }人
interests = 興味
interest_mixed = 少しずついろいろ
interest_culture = 文化と食
interest_nature = アウトドアと自然
