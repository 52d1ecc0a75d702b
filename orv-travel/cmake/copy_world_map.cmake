# Copies the offline world map (FROM) beside the program (TO). file(COPY)
# leaves files of the same time stamp alone, so this is cheap on every build.
# Without the map the program still runs and says the map is unavailable.
if(EXISTS ${FROM}/world.pmtiles AND EXISTS ${FROM}/style.json)
  file(COPY ${FROM}/world.pmtiles ${FROM}/style.json DESTINATION ${TO})
else()
  message(WARNING "No offline world map in ${FROM}: Orv Travel will show its map as unavailable.")
endif()
