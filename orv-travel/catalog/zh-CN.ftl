### 简体中文的 Orv Travel。

## 应用与语言

app_title = Orv Travel
language = 语言
lang_en = English
lang_fr = Français
lang_ar = العربية
restart_direction = 以所选语言重新启动即可更改布局方向。
lang_de = Deutsch
lang_ja = 日本語
lang_zh = 简体中文
lang_ko = 한국어
use_dark = 深色模式
use_light = 浅色模式

## 规划行程

city_map_label = { $city }地图
city_map_unavailable = 地图不可用。您仍然可以规划并保存行程。
ticket_class = 舱位
ticket_economy = 经济舱
ticket_business = 商务舱
ticket_first_class = 头等舱
round_trip = 往返
one_way = 单程

## 城市别称

caption_paris = 光之城
caption_tokyo = 日本的首都
caption_new_york = 大苹果
caption_london = 大雾都
caption_rome = 永恒之城
caption_barcelona = 高迪之城
caption_sydney = 港湾之城
caption_moscow = 第三罗马
caption_cape_town = 母亲之城
caption_bangkok = 天使之城
caption_toronto = 女王之城
caption_lisbon = 七丘之城
caption_dubai = 黄金之城
caption_singapore = 狮城
caption_hong_kong = 东方之珠
caption_melbourne = 海湾之城
caption_berlin = 灰色之城
caption_amsterdam = 北方威尼斯
caption_vancouver = 雨城
caption_buenos_aires = 美洲的巴黎
caption_sao_paulo = 桑帕
caption_taipei = 夜市与台北 101
caption_istanbul = 欧洲与亚洲交汇之地
caption_mexico_city = 联合国教科文组织设计之都
caption_dublin = 美丽之城
caption_las_vegas = 罪恶之城
caption_rio_de_janeiro = 非凡之城
caption_cairo = 尼罗河畔的巴黎

## 城市名称

city_paris = 巴黎
city_tokyo = 东京
city_new_york = 纽约
city_london = 伦敦
city_rome = 罗马
city_barcelona = 巴塞罗那
city_sydney = 悉尼
city_moscow = 莫斯科
city_cape_town = 开普敦
city_bangkok = 曼谷
city_toronto = 多伦多
city_lisbon = 里斯本
city_dubai = 迪拜
city_singapore = 新加坡
city_hong_kong = 香港
city_melbourne = 墨尔本
city_berlin = 柏林
city_amsterdam = 阿姆斯特丹
city_vancouver = 温哥华
city_buenos_aires = 布宜诺斯艾利斯
city_sao_paulo = 圣保罗
city_taipei = 台北
city_istanbul = 伊斯坦布尔
city_mexico_city = 墨西哥城
city_dublin = 都柏林
city_las_vegas = 拉斯维加斯
city_rio_de_janeiro = 里约热内卢
city_cairo = 开罗

## 页面

discover = 发现
my_trip = 我的行程
preferences = 设置
collection = { NUMBER($count, maximumFractionDigits: 0) } 座城市，无限可能的世界。
escape_caption = 找一个让你难以忘怀的地方。
trip_name = 行程名称
trip_name_hint = 短暂的休憩
stay = 停留
stay_length = { NUMBER($count, maximumFractionDigits: 0) } 晚
save_trip = 保存我的行程
trip_empty = 你的下一个篇章从这里开始。
trip_saved = 你的行程，已准备好让你憧憬。
saved_note = 仅在本次会话中保存。这是一个旅行灵感演示，不是预订服务。
edit_trip = 继续探索
artwork_note = 城市照片来自 Orv Travel Photos · 使用 Orv 制作
choose_city = 你想去哪里？
search_cities = 搜索城市或国家
no_cities = 没有符合搜索条件的城市。
map_heading = 探索世界
map_hint = 选择一个图钉来规划你的行程。
map_world = 世界视图
map_zoom_in = 放大
map_zoom_out = 缩小
map_loading = 正在加载地图…
map_unavailable = 地图不可用。你仍然可以浏览上方的所有城市。
departure = 出发
departing_on = 出发日期 { DATETIME($date, dateStyle: "long") }
return_on = 返回日期 { DATETIME($date, dateStyle: "long") }
travelers = 旅客
traveler_count = 旅客：{ NUMBER($count, maximumFractionDigits: 0) }
interests = 兴趣
interest_mixed = 每样都来一点
interest_culture = 文化与美食
interest_nature = 户外与自然
