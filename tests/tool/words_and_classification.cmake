include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

set(mask 0.0.0.0.0.9.00.0.0.0.00.0000)

expect(0 "(Cento e vinte e três reais e quarenta e cinco centavos.)\n" "" words 123.45)
expect(0 "(Cinqüenta centavos.)\n" "" words 0,50)
expect(0 "(Cinco reais e um centavo.)\n" "" words 5.01)
expect(0 "\n" "" words 0)
expect(0 "Valor fora dos limites!\n" "" words 0.001)
expect(1 "" "'12a' is not a valid floating point value\n" words 12a)
expect(2 "" "orvel-tool: words takes one amount\nUsage: orvel-tool words AMOUNT\n" words)
expect(0 "Usage: orvel-tool words AMOUNT\nPrints the amount in words, as the reports write it (123.45 or 123,45).\n" "" words --help)

expect(0 "levels: 7\nplain: 12345601\nmasked: 1.2.3.4.5.6.01\nparent: 123456\n" "" classification ${mask} 12345601)
expect(0 "levels: 7\nplain: 12345607\nmasked: 1.2.3.4.5.6.07\nparent: 123456\n" "" classification ${mask} 1234567)
expect(0 "levels: 1\nplain: 3\nmasked: 3\nparent: \n" "" classification ${mask} 3)
expect(0 "levels: 2\nplain: 012\nmasked: 0.12\nparent: 0\n" "" classification 0-00/000 012)
expect(1 "" "'a' is not a valid integer value\n" classification ${mask} 12a)
expect(1 "" "'9999999999' is not a valid integer value\n" classification 0.0000000000 1)
